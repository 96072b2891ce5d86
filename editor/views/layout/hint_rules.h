// What each update hint reaches in the layout view, one row a code: which
// open page view it names and how much of that page it repaints. A code with
// no row reaches nothing, so every code of the documents' list has one
// (tests/views check it).
#pragma once

namespace izav::views {

// The page a hint names through its object.
enum class HintPage {
    None,     // none through its object
    OfButton, // its button's page; else its folder, when that is a page
    OfPanel,  // likewise for a panel
    OfFrame,  // likewise for a frame
    OfFolder, // its folder, when that is a page
};

// What a hint changed on its page.
enum class HintReach {
    Page,   // anything: the page's picture is rendered again whole
    Places, // only where items stand: the page view repaints where each one
            // was and is as it repositions them
    Face,   // the face of the one item it names; the whole page when it
            // names a folder or no item
    Items,  // items came, went, were grouped or drawn in another order: the
            // page view's items are brought in line with its page (then as
            // Places)
};

struct HintRule {
    int code;
    bool selectedPage; // also the page the selection stands on
    HintPage page;
    HintReach reach;
};

// The row of `code`; null for a code that has none.
const HintRule* FindHintRule(int code);

} // namespace izav::views
