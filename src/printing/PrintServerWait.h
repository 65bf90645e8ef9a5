#pragma once

#include <QString>

#include <functional>

// How the program waits for a print server without freezing its windows. A print server can take its time, or
// never answer at all (stopped half way, its machine gone): every call that may wait for it runs off the window's
// thread, and the window's thread waits here, its event loop running, until the call is over or the user gives up.
namespace PrintServerWait
{

// Runs the event loop until `finished()` is true, saying `text` ("Waiting for the printer...") where it shows
// anything; false when the user gave up first.
using Waiter = std::function<bool(const QString& text, const std::function<bool()>& finished)>;

// The waiter used from now on; an empty one waits without showing anything or letting the user give up. Returns
// the one it replaces.
Waiter install(Waiter waiter);
bool wait(const QString& text, const std::function<bool()>& finished);

// How long a print server may stay silent before it counts as not answering, in seconds.
double timeoutSeconds();
void setTimeoutSeconds(double seconds);

// Installs a waiter for as long as it lives, and puts the one before it back after.
class Scope
{
public:
    explicit Scope(Waiter waiter) : m_previous(install(std::move(waiter))) {}
    ~Scope() { install(std::move(m_previous)); }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

private:
    Waiter m_previous;
};

} // namespace PrintServerWait
