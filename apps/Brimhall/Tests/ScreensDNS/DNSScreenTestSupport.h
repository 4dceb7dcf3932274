// The DNS pane tests' fixture: the screens' root and store (filled by hand), the DNS service manager with a
// private user folder, and the pane itself.
#pragma once

#include "DNSManagerFixture.h"
#include "ScreenFixture.h"
#include "Store/DNSActions.h"
#include "Views/DNS/DNSView.h"

#include <TestSupport.h>

#include <QLabel>
#include <QThreadPool>

#include <memory>
#include <unistd.h>

namespace DNSScreenTest {

class Fixture : public WithDNSManager<ScreenFixture> {
protected:
    void TearDown() override {
        view.reset();
        actions.reset();
        // A start-up probe may still be in flight; the manager must outlive it.
        for (int i = 0; i < 5; ++i) {
            QThreadPool::globalInstance()->waitForDone(10000);
            ViewTest::settle();
        }
        WithDNSManager::TearDown();
    }

    // The pane, built but not shown, so the start-up operation has not run.
    DNSView* makeView() {
        actions = makeActions();
        view = std::make_unique<DNSView>(actions.get(), &lang());
        view->resize(900, 1200);
        return view.get();
    }

    std::unique_ptr<DNSActions> actions;
    std::unique_ptr<DNSView> view;
};

} // namespace DNSScreenTest
