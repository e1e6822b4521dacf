// A stand-in for the window: records what a conversion run asks of it.

#pragma once

#include "run_services.h"

#include <functional>

#include <QStringList>

namespace Kestrov::Testing {

class FakeServices : public RunServices {
  public:
    explicit FakeServices(bool batchMode = false) : batchMode(batchMode) {}

    void SetProgressText(const QString& text) override {
        progress << text;
        log << QStringLiteral("progress ") + text;
    }
    bool PumpEvents() override {
        ++pumps;
        return onPump ? onPump() : true;
    }
    void ShowMessage(const QString& text, MessageIcon icon) override {
        log << (icon == MessageIcon::Critical ? QStringLiteral("critical ")
                                              : QStringLiteral("exclamation ")) +
                   text;
    }
    void EndProgram(int status) override {
        endStatus = status;
        log << QStringLiteral("end ") + QString::number(status);
    }
    bool IsBatchMode() const override { return batchMode; }

    bool batchMode;
    QStringList progress; // progress texts in order
    QStringList log;      // everything in order, progress and messages included
    int pumps = 0;
    int endStatus = -1;           // -1: the program was not ended
    std::function<bool()> onPump; // runs inside the event pump
};

} // namespace Kestrov::Testing
