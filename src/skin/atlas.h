// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>

namespace norvalis {

/// The skin atlas: one picture from which every piece of chrome is copied.
class Atlas {
public:
    /// The embedded atlas, shown from where it lies in the program (null if it is missing).
    Atlas();
    const QImage &image() const { return m_image; }
    int width() const { return m_image.width(); }
    int height() const { return m_image.height(); }

private:
    QImage m_image;
};

} // namespace norvalis
