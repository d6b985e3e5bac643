#pragma once
// The date window of the task list: a task row is shown when its Scheduled
// Start falls on one of `length` days from `from` (the first day included).

#include <QDate>
#include <QString>
#include <optional>

class Grid;

namespace DateWindow {
// The number at the start of a text ("30", " 7 days", "2.5", "1e9" is 1);
// none when the text does not begin with one ("", "inf", "-1").
std::optional<double> NumberAtStart(const QString& text);
// The same, 0 when none: the window's length as the task list reads it.
double LeadingNumber(const QString& text);
// Sets row heights (18 shown, 0 hidden) for rows 1.. of the task grid.
// A row whose Scheduled Start is not a date is shown in every window that is
// not empty.
// Returns the number of rows shown.
int Apply(Grid& grid, const QDate& from, double length);
}
