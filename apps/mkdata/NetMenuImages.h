#pragma once
// The pictures of the network screens in Sprite.dat: the multiplayer top's bands, the server
// creation, server select and player select sheets, and the lobby sheet.
class CPackWriter;

bool AddNetMenuImages(CPackWriter& pack);
