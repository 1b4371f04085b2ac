#pragma once
// Makes the world-props send dialog known to the screen registry under its class name, so
// that the room screen can open it, and connects the room's animation hook to the overlay.

void registerBKWorldPropsView();
