#pragma once
// Makes the room screen known to the screen registry under its interface file's name, so that
// the shell's room entry and the halls can make it.

void registerAnchorView();
