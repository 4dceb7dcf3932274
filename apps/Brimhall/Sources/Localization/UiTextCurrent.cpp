#include "Localization/LanguageManager.h"
#include "Localization/UiText.h"

// A value has no owner to hand it the language.
QString UiText::render() const {
    return render(LanguageManager::shared().language());
}
