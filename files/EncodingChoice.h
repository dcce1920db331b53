#pragma once

#include <QObject>

#include <atomic>
#include <optional>

#include "text/Encoding.h"

namespace vorlane {

// The encoding the pair lists keep their texts in: it holds every character, and GBK's
// characters with GBK's own bytes.
inline constexpr Encoding kPairTextEncoding = Encoding::Gb18030;

// What the window's 编码 menu says: how every file the window reads is taken — each by
// its own bytes (自动识别), or all as the checked encoding. It lasts while the window is
// open; nothing is stored. Any thread may read it.
class EncodingChoice : public QObject {
    Q_OBJECT
  public:
    explicit EncodingChoice(QObject* parent = nullptr);

    // Empty under 自动识别.
    std::optional<Encoding> forced() const;
    void setForced(std::optional<Encoding> encoding);
    // How text typed where no file decides it is written: GBK, unless the menu names
    // UTF-8 or GB18030.
    Encoding typedEncoding() const { return forced().value_or(Encoding::Gbk); }
    // What a typed pair text must fit: GBK while the GBK item is checked, else anything.
    Encoding pairAccepting() const;

  signals:
    void changed();

  private:
    std::atomic<int> forced_{-1};  // -1: each file by its bytes
};

// The window's choice, found from any of its widgets.
EncodingChoice* encodingChoiceOf(const QObject* window);

}  // namespace vorlane
