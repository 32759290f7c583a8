#include "window/message_seam.h"

#include <QMessageBox>

void DialogSeam::Show(const ShownMessage& message) {
    QMessageBox box(message.icon == MessageIcon::Error ? QMessageBox::Critical
                                                       : QMessageBox::NoIcon,
                    message.caption, message.text, QMessageBox::Ok, parent_);
    box.exec();
}
