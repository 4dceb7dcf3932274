/*
 * Writes a sheet's state before emitting, so directly connected slots already read the new values.
 */
#include "Store/RadaVuvodSheets.h"

void RadaVuvodSheets::present(Sheet sheet, const SheetSubject& subject) {
    State& state = at(sheet);
    // A sheet already up still signals when its subject differs.
    if (state.shown && state.subject == subject)
        return;
    state.shown = true;
    state.subject = subject;
    emit sheetChanged(sheet);
}

void RadaVuvodSheets::dismiss(Sheet sheet) {
    State& state = at(sheet);
    if (!state.shown)
        return;
    state.shown = false;
    emit sheetChanged(sheet);
}

void RadaVuvodSheets::forgetSubject(Sheet sheet) {
    State& state = at(sheet);
    if (state.subject.isEmpty())
        return;
    // `shown` is untouched, so a raised sheet stays up.
    state.subject.clear();
    emit sheetChanged(sheet);
}
