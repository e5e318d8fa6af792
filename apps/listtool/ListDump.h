#pragma once
// Prints the records of a loaded list readably, in UTF-8.
#include <cstdio>

class CMapObjectList;

// Prints every section of a definition list, with each record's fields.
template <class List>
void DumpList(const List& list, FILE* out);

void DumpMapObjectList(const CMapObjectList& list, FILE* out);
