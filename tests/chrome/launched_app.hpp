#pragma once

#include "support/app_fixture.hpp"

namespace tavrine::test {

// The app launched, with the launch's own platform calls cleared from the log.
class LaunchedApp : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        launch();
        device.log.clear();
    }
};

}  // namespace tavrine::test
