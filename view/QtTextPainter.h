#pragma once

#include "platform/TextPainter.h"

// Text through Qt's font engine. It needs the GUI application object (any
// platform plugin, offscreen included); without one no text is drawn.
class CQtTextPainter : public CTextPainter {
public:
    void Paint(CBitmap& target, CPoint topLeft, std::string_view text, bool opaque) const override;
};
