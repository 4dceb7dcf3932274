// Shared fixture of the DNS pane tests: a laid-out root, the DNS service manager with a private user folder, a
// store filled by hand and the pane itself.
#pragma once

#include "../Views/ViewTestSupport.h"
#include "DNSManagerFixture.h"
#include "Views/DNS/DNSView.h"

#include <TestSupport.h>

#include <QLabel>
#include <QThreadPool>
#include <gtest/gtest.h>

#include <memory>
#include <unistd.h>

namespace DNSScreenTest {

class Fixture : public ManagerFixture {
protected:
    void TearDown() override {
        view.reset();
        // A start-up probe may still be in flight; the manager must outlive it.
        for (int i = 0; i < 5; ++i) {
            QThreadPool::globalInstance()->waitForDone(10000);
            ViewTest::settle();
        }
        ManagerFixture::TearDown();
    }

    // The pane, built but not shown, so the start-up operation has not run.
    DNSView* makeView() {
        view = std::make_unique<DNSView>(store.get(), auth.get(), service.get(), &lang());
        view->resize(900, 1200);
        return view.get();
    }

    std::unique_ptr<DNSView> view;
};

} // namespace DNSScreenTest
