// The game management's messages as message boxes.
#pragma once

#include <functional>

#include "database/messenger.h"

class QWidget;

namespace morva {

class DialogMessenger : public db::Messenger {
public:
    explicit DialogMessenger(QWidget* parent) : parent_(parent) {}
    db::MessageAnswer Show(const db::Message& message) override;

    // Tests answer the boxes here instead of a person.
    static std::function<db::MessageAnswer(const db::Message&)>& TestHook();

private:
    QWidget* parent_;
};

}  // namespace morva
