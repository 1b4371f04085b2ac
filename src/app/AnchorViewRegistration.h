#pragma once
// Makes the room screen known to the screen registry under its name ("AnchorView"), so that
// the shell's room entry and the halls can make it.

void registerAnchorView();
