// frmProgressBar: a label and a bar from 0 to 100 for long work (CIM, list building).
#pragma once

#include <QDialog>

class QLabel;
class QProgressBar;

namespace morva {

class frmProgressBar : public QDialog {
    Q_OBJECT
public:
    explicit frmProgressBar(QWidget* parent = nullptr);
    void SetLabel(const QString& text);
    void SetBarVisible(bool visible);
    void SetValue(int value);

private:
    QLabel* label_ = nullptr;
    QProgressBar* bar_ = nullptr;
};

}  // namespace morva
