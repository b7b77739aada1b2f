// "Create Log File": asks for the capture log's file name in the game folder.
#pragma once

#include <QDialog>
#include <functional>

class QLineEdit;

namespace morva {

class frmSelectLog : public QDialog {
    Q_OBJECT
public:
    explicit frmSelectLog(QWidget* parent = nullptr);

    // The folder the log goes into (the game folder).
    void SetFolder(const QString& folder) { folder_ = folder; }
    // The name the field starts with; ".log" when none is given.
    void SetSuggestedName(const QString& name) { suggested_ = name; }
    // Starts the log at the given path; false when the file cannot be created.
    std::function<bool(const QString& path)> startLog;

    QLineEdit* NameField() { return name_; }
    // "OK": checks the name, asks before overwriting and starts the log.
    void Accept();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void ResetName();

    QLineEdit* name_ = nullptr;
    QString folder_;
    QString suggested_;
};

// A log name is a plain file name: no folder part, so the log stays in the game folder.
bool LogNameIsPlain(const QString& name);

}  // namespace morva
