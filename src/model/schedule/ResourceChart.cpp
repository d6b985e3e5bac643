/*
 * Build maps the listing to its columns, reads the list entries, then makes one pass over the grid
 * that files each shown task row under the exact name found in the compared column. A second loop
 * turns each entry into a chart row and each filed task row into a bar. Everything sits between
 * BeginUpdate and EndUpdate on a chart cleared first.
 */
#include "model/schedule/ResourceChart.h"

#include <string>
#include <unordered_map>
#include <vector>

#include "model/database/TaskColumns.h"
#include "model/lists/ListFile.h"
#include "platform/DateText.h"
#include "platform/GanttModel.h"
#include "platform/Grid.h"

namespace ResourceChart {

namespace {
constexpr int kBarStyle = 8;
// The window's end is its start plus this many days: from the 1st, the chart ends at the start of
// the 12th.
constexpr int kWindowDays = 11;
}

// Employees match on Assigned To and show Equipment on the bar; any other listing swaps the two.
Columns ColumnsOf(Listing listing) {
    if (listing == Listing::ByEmployee)
        return {ListSection::Employees, Col::AssignedTo, Col::Equipment, QStringLiteral("Assigned To")};
    return {ListSection::Equipment, Col::Equipment, Col::AssignedTo, QStringLiteral("Equipment")};
}

void Build(GanttModel& chart, const Grid& grid, const QString& listFilePath, Listing listing, const QDate& from) {
    const Columns cols = ColumnsOf(listing);
    chart.BeginUpdate();
    chart.ClearChart();
    chart.StartDate = from.startOfDay();
    chart.EndDate = chart.StartDate.addDays(kWindowDays);

    const std::vector<ListEntry> entries = ListFile(listFilePath).Entries(cols.section);

    // The shown task rows of each listed name, in grid order. Names match as
    // whole texts, letter case and blanks included.
    std::unordered_map<std::string, std::vector<int>> rowsOf;
    rowsOf.reserve(entries.size() * 2);
    // Every entry gets a key, even one with no tasks. A name listed twice shares one key, so both
    // of its chart rows get the same bars.
    for (const ListEntry& e : entries) rowsOf.emplace(e.name.toStdString(), std::vector<int>());
    // With any needed column missing, no bars are made, but each entry still gets its chart row.
    const bool columnsThere = grid.Cols() > std::max({int(Col::ScheduledEnd), cols.compared, cols.text});
    if (columnsThere) {
        for (int r = 1; r < grid.Rows(); ++r) {
            if (!grid.RowShown(r)) continue;
            // find, not operator[], so a name in the grid that the list lacks adds no key.
            auto it = rowsOf.find(grid.TextUtf8(r, cols.compared));
            if (it != rowsOf.end()) it->second.push_back(r);
        }
    }

    for (const ListEntry& e : entries) {
        chart.AddColumn(0, cols.caption, 0, 100, true);
        // The chart is empty after ClearChart, so the first entry needs AddFirstRow; later rows go
        // after the last, which keeps the file's order.
        const int row = chart.LastRow() < 0 ? chart.AddFirstRow() : chart.AddRow(chart.LastRow());
        chart.SetRowCaption(row, e.name);
        const std::optional<int32_t> colour = e.Colour();
        for (int r : rowsOf[e.name.toStdString()]) {
            const auto start = DateText::ParseLocalUtf8(grid.TextUtf8(r, Col::ScheduledStart));
            const auto stop = DateText::ParseLocalUtf8(grid.TextUtf8(r, Col::ScheduledEnd));
            GanttModel::TimeBar bar = chart.AddTimeBar(row, 0);
            bar.SetStyle(kBarStyle);
            if (colour) bar.SetColor(*colour);
            // A new bar has no length; an end that is not a date keeps it
            // so, at the other end's date, and the task is still charted.
            if (start || stop) {
                // With start parsed and end empty, both ends take the start's date and time,
                // giving a bar of no length.
                const auto& startOr = start ? start : stop;
                const auto& stopOr = stop ? stop : start;
                bar.SetStartTime(GanttModel::ToTime(startOr->date, startOr->time));
                bar.SetStopTime(GanttModel::ToTime(stopOr->date, stopOr->time));
            }
            bar.Update();
            const std::string& text = grid.TextUtf8(r, cols.text);
            bar.SetText(QString::fromUtf8(text.data(), qsizetype(text.size())));
        }
    }
    chart.EndUpdate();
}

}  // namespace ResourceChart
