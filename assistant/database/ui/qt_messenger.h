// The registry operations' message boxes as QMessageBox.
#pragma once

#include "messenger.h"

class QWidget;

namespace morva::db {

class QtMessenger : public Messenger {
public:
    explicit QtMessenger(QWidget* parent = nullptr) : parent_(parent) {}
    MessageAnswer Show(const Message& message) override;

private:
    QWidget* parent_;
};

}  // namespace morva::db
