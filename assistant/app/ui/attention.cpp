/*
 * Holds one replaceable hook for notices and one for questions, each in a function-local static.
 * When a hook is set the call goes to it; otherwise a modal box titled ATTENTION is shown.
 */
#include "attention.h"

namespace morva {
namespace {
AttentionHook& AttentionSlot() {
    static AttentionHook hook;
    return hook;
}
QuestionHook& QuestionSlot() {
    static QuestionHook hook;
    return hook;
}
}  // namespace

void SetAttentionHook(AttentionHook hook) { AttentionSlot() = std::move(hook); }
void SetQuestionHook(QuestionHook hook) { QuestionSlot() = std::move(hook); }

void Attention(QWidget* parent, const QString& text, QMessageBox::Icon icon) {
    // With a hook set, no box is built and the parent is not used.
    if (AttentionSlot()) return AttentionSlot()(text, icon);
    QMessageBox box(icon, QStringLiteral("ATTENTION"), text, QMessageBox::Ok, parent);
    box.exec();
}

QMessageBox::StandardButton AskAttention(QWidget* parent, const QString& text,
                                         QMessageBox::StandardButtons buttons,
                                         QMessageBox::StandardButton defaultButton) {
    // The question hook gets neither the parent nor the default button, and its answer is returned
    // as it is.
    if (QuestionSlot()) return QuestionSlot()(text, buttons);
    QMessageBox box(QMessageBox::Question, QStringLiteral("ATTENTION"), text, buttons, parent);
    box.setDefaultButton(defaultButton);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

}  // namespace morva
