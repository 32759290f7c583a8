#pragma once

#include <QString>
#include <QWidget>

#include <vector>

/// Icon of a message box.
enum class MessageIcon { None, Error };

/// One message box as the window shows it.
struct ShownMessage {
    QString caption;
    QString text;
    MessageIcon icon = MessageIcon::None;
    bool errorReport = false; ///< true for the general error report of a failed handler
};

/// Where the window's message boxes go: modal dialogs in the application, a record in tests
/// and in the batch tool. Every box has one OK button; Show returns when it is closed.
class MessageSeam {
  public:
    virtual ~MessageSeam() = default;
    /// Shows one message and returns when the user has closed it.
    virtual void Show(const ShownMessage& message) = 0;
};

/// Shows each message as a modal QMessageBox over `parent`.
class DialogSeam : public MessageSeam {
  public:
    explicit DialogSeam(QWidget* parent) : parent_(parent) {}
    void Show(const ShownMessage& message) override;

  private:
    QWidget* parent_;
};

/// Records each message instead of showing it.
class RecordingSeam : public MessageSeam {
  public:
    void Show(const ShownMessage& message) override { messages.push_back(message); }
    std::vector<ShownMessage> messages;
};
