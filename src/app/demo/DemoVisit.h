#pragma once
// The demo's visit of the client (`corvina --demo`): its steps, their transcript and summary.

class Interrupts;
struct Options;

// Runs the visit; returns the program's exit status.
int runDemo(const Options& options, const Interrupts& interrupts);
