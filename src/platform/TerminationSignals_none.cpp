#include "TerminationSignals.h"

// This system sends no termination signals the program could answer; its session end reaches the program through
// the application's session management instead.

TerminationSignals::TerminationSignals(QObject* parent) : QObject(parent) {}

TerminationSignals::~TerminationSignals() = default;

void TerminationSignals::readSignal() {}
