// Message boxes of the session windows, titled "ATTENTION". Tests swap the boxes for recorders
// so a window's messages can be checked without a display.
#pragma once

#include <QMessageBox>
#include <QString>
#include <functional>

class QWidget;

namespace morva {

using AttentionHook = std::function<void(const QString& text, QMessageBox::Icon icon)>;
using QuestionHook = std::function<QMessageBox::StandardButton(
    const QString& text, QMessageBox::StandardButtons buttons)>;

// Replaces the boxes; an empty function restores them.
void SetAttentionHook(AttentionHook hook);
void SetQuestionHook(QuestionHook hook);

void Attention(QWidget* parent, const QString& text,
               QMessageBox::Icon icon = QMessageBox::Information);
QMessageBox::StandardButton AskAttention(QWidget* parent, const QString& text,
                                         QMessageBox::StandardButtons buttons,
                                         QMessageBox::StandardButton defaultButton);

}  // namespace morva
