#pragma once

#include <QLineEdit>

#include "text/Text.h"

namespace vorlane {

// A single-line edit box that holds GBK bytes. What it is given comes back byte for
// byte; a typed or pasted character without a GBK form is refused on the spot.
class GbkLineEdit : public QLineEdit {
    Q_OBJECT
  public:
    explicit GbkLineEdit(QWidget* parent = nullptr);

    Text gbkText() const;
    void setGbkText(std::string_view gbk);

  private:
    void checkEdit(const QString& edited);

    QString lastAccepted_;
};

}  // namespace vorlane
