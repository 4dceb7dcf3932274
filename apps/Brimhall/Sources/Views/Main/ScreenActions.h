// The action objects the shell owns for the length of the run and hands through the main window to the screens that
// use them, so what they hold outlasts a screen; a screen shows their state and forwards to them.
#pragma once

class DNSActions;
class QuotaActions;

struct ScreenActions {
    // Either may be null where no screen needs it (tests): the main view then builds one for its own life.
    DNSActions* dns = nullptr;
    QuotaActions* quotas = nullptr;
};
