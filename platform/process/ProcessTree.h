#pragma once
// Runs a program and waits for it and for every process it starts in turn, also those that
// outlive it (an installer that hands its work over to a child and ends at once).
#include <string>

namespace platform {

// Starts program (an absolute path, no arguments) and waits until every process of its tree
// has ended: a helper process, made the tree's child subreaper, takes in the orphans and waits
// for them all. False when the program could not be started.
bool RunProcessTree(const std::string& program);

}  // namespace platform
