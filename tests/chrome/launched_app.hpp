#pragma once

#include "support/app_fixture.hpp"

namespace tavrine::test {

// The app launched, with the launch's own platform calls cleared from the log.
// On the sim the launched controller sits in a cycle (it keeps the services,
// whose application keeps the window that keeps the controller); letting go
// of the windows at the end keeps the leak checker's verdict meaningful.
class LaunchedApp : public AppFixture {
  protected:
    void SetUp() override {
        AppFixture::SetUp();
        launch();
        device.log.clear();
    }
    void TearDown() override {
        device.application->windows.clear();
        AppFixture::TearDown();
    }
};

}  // namespace tavrine::test
