#pragma once
// Makes the hall known to the screen registry under its class name, so that the main tab
// bar controller can make its first tab.

void registerHallViewControl();
