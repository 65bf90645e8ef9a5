#pragma once

#include <QPoint>

#include <functional>

class QWidget;

// Calls `moved` with the pointer's position in `area`'s coordinates whenever the pointer moves over `area` or any
// widget inside it, with or without a button held. Lives as long as `area`.
void watchPointer(QWidget* area, std::function<void(QPoint)> moved);
