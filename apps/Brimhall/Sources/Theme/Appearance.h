// Light or dark: taken from the desktop's palette, or forced with TOLVANE_APPEARANCE=light|dark.
#pragma once

namespace Appearance {

// True when the current appearance is dark. Read at each call, so a palette change shows at the next paint.
bool isDark();

// At start-up: when TOLVANE_APPEARANCE asks for an appearance the desktop's palette does not have, installs a
// matching palette (Fusion style) so screenshots can be taken in either appearance.
void applyOverride();

} // namespace Appearance
