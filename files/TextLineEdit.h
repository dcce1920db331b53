#pragma once

#include <QLineEdit>

#include <optional>

#include "text/Encoding.h"
#include "text/Text.h"

namespace vorlane {

// A single-line edit box that holds text as bytes of one encoding (GBK unless set). What
// it is given comes back byte for byte; a typed or pasted character that the accepting
// encoding cannot hold is refused on the spot.
class TextLineEdit : public QLineEdit {
    Q_OBJECT
  public:
    explicit TextLineEdit(QWidget* parent = nullptr);

    // Bytes come and go in `encoding`; typed characters must be held by `accepting`
    // (`encoding` itself when empty). What the box shows stays as it is.
    void setEncoding(Encoding encoding, std::optional<Encoding> accepting = std::nullopt);
    Text encodedText() const;
    void setEncodedText(std::string_view bytes);

  private:
    void checkEdit(const QString& edited);

    Encoding encoding_ = Encoding::Gbk;
    Encoding accepting_ = Encoding::Gbk;
};

}  // namespace vorlane
