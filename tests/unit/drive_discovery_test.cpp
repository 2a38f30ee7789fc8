// The drive scan's decisions, for listing outcomes that Wine cannot make for
// real (no C: drive, a drive without medium): this program gives the scan a
// toolkit whose listings answer from a table and records which roots it saw.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "phases.h"

namespace {

// What one listing reports for a root: the count handed back, plus a last error and OS code that
// become pending only when last_error is nonzero.
struct ListingOutcome {
    toolkit::Int count;
    toolkit::Int last_error;
    toolkit::Int os_code;
};

// Outcomes by root; a root not in the table holds one file.
std::map<std::string, ListingOutcome> outcomes;
// Every root the scan passed to ListDirectory, in call order, so each row can check exactly where
// the scan stopped.
std::vector<std::string> roots_listed;
// Pending values that QueryLastError hands out, each on one read.
toolkit::Int last_error = 0;
toolkit::Int os_code = 0;

}  // namespace

namespace toolkit {

// Swaps the asked-for value with 0, so a read returns the pending value and clears it, and a
// second read of the same item gives 0. Reading last_error leaves os_code pending. An item that
// matches neither gives 0.
Int QueryLastError(Int item)
{
    Int value = 0;
    if (item == error_item::last_error) std::swap(value, last_error);
    if (item == error_item::os_code) std::swap(value, os_code);
    return value;
}

// Stands in for the toolkit's listing so the scan can be driven from the table. The names span is
// never written; only the count and the pending errors are. A root missing from the table reports
// one file and no error. An outcome whose last_error is 0 leaves any earlier pending pair in
// place, which is how a row's left_error survives into the scan.
void ListDirectory(TextView directory, TextView filter, TextArraySpan, Int& count)
{
    // Any other filter fails the row, but the listing still answers from the table.
    EXPECT_EQ(std::string(filter.chars, filter.length), "*.*");
    std::string root(directory.chars, directory.length);
    roots_listed.push_back(root);
    ListingOutcome outcome{1, 0, 0};
    if (auto found = outcomes.find(root); found != outcomes.end()) outcome = found->second;
    count = outcome.count;
    if (outcome.last_error != 0) {
        last_error = outcome.last_error;
        os_code = outcome.os_code;
    }
}

}  // namespace toolkit

namespace {

// no_drive and no_medium differ only in the OS code, so rows using them show how the scan tells
// the two cases apart.
constexpr ListingOutcome no_drive{0, 13, 3};
constexpr ListingOutcome no_medium{0, 13, 21};
constexpr ListingOutcome empty_root{0, 0, 0};
// Forty files plus last error 40, so the scan meets a count and an error together.
constexpr ListingOutcome crowded_root{40, 40, 0};

struct Layout {
    const char* name;
    std::map<std::string, ListingOutcome> outcomes;
    toolkit::Int left_error;  // last error before the scan, with os code 3
    toolkit::Int expected_count;
    std::vector<std::string> expected_roots;
};

// Builds the expected root texts in order; for example "CDE" gives "C:\", "D:\", "E:\".
std::vector<std::string> roots(const char* letters)
{
    std::vector<std::string> listed;
    for (const char* c = letters; *c; ++c) listed.push_back(std::string(1, *c) + ":\\");
    return listed;
}

TEST(DriveDiscovery, OffersTheDrivesBeforeTheFirstMissingOne)
{
    // In "D: without medium", D reports no medium, yet the row expects 3 drives and roots C, D, E,
    // F: the scan goes past D and stops at F, the first no_drive. In "E: missing, F: never
    // listed", the G entry is never consulted because listing ends at E.
    const std::vector<Layout> layouts = {
        {"only C: and D:", {{"E:\\", no_drive}}, 0, 2, roots("CDE")},
        {"E: missing, F: never listed", {{"E:\\", no_drive}, {"G:\\", empty_root}}, 0, 2, roots("CDE")},
        {"all ten", {}, 0, 10, roots("CDEFGHIJKL")},
        {"no C:", {{"C:\\", no_drive}}, 0, 0, roots("C")},
        {"D: without medium", {{"D:\\", no_medium}, {"F:\\", no_drive}}, 0, 3, roots("CDEF")},
        {"empty roots", {{"C:\\", empty_root}, {"D:\\", empty_root}, {"E:\\", no_drive}}, 0, 2, roots("CDE")},
        {"more than 40 files", {{"C:\\", crowded_root}, {"D:\\", no_drive}}, 0, 1, roots("CD")},
        {"13 left before the scan", {{"C:\\", empty_root}, {"D:\\", no_drive}}, 13, 1, roots("CD")},
        {"a crowded root before an empty one", {{"C:\\", crowded_root}, {"D:\\", empty_root}, {"E:\\", no_drive}}, 0, 2, roots("CDE")},
    };
    // The shared table, list and pending errors persist between rows, so each row resets all of
    // them before scanning.
    for (const Layout& layout : layouts) {
        outcomes = layout.outcomes;
        roots_listed.clear();
        last_error = layout.left_error;
        // A pending last error is paired with OS code 3, as the field's comment states.
        os_code = layout.left_error ? 3 : 0;
        installer::InstallerState state{};

        installer::discover_drives(state);

        EXPECT_EQ(state.drive_count, layout.expected_count) << layout.name;
        EXPECT_EQ(roots_listed, layout.expected_roots) << layout.name;
        std::string table;
        // Joins the drive table's entries. Every row expects the same ten texts from C: to L:,
        // whatever drive_count is.
        for (const auto& drive : state.drive_table) table += drive.view();
        EXPECT_EQ(table, "C:D:E:F:G:H:I:J:K:L:") << layout.name;
    }
}

}  // namespace
