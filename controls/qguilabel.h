#pragma once

#include "controls/qguiframe.h"
#include "framework/qguivalue.h"

#include <QColor>
#include <QCursor>
#include <QFont>
#include <QPixmap>
#include <QPoint>
#include <QPointer>
#include <memory>

class QLineEdit;
class QMimeData;
class QPainter;

// One line of text over an optional background image or a filled, bordered
// background. The text shrinks (font steps, then a cut middle) to fit the
// width, can mirror a value's text, and can be edited in place through a
// hidden line edit (double-click; Return or focus loss ends it).
class QGuiLabel : public QGuiFrame
{
    Q_OBJECT

public:
    static constexpr int kDefaultPointSize = 11;

    QGuiLabel(QWidget* parent, bool textEditEnabled);
    ~QGuiLabel() override;

    // Sets the text and repaints, only when it differs.
    void setLabelText(const QString& text);
    QString labelText() const { return m_text; }

    // Mirrors the value's text and follows its enabled state.
    virtual void attachValue(QGuiValue* value);
    // The mirrored value; null once it is destroyed.
    QGuiValue* attachedValue() const { return m_value.data(); }

    // Creates the hidden line edit (or, off, deletes it).
    void setTextEditEnabled(bool enabled);
    bool isTextEditEnabled() const { return m_textEditEnabled; }
    // Shows the line edit over the label with the text; nothing without one.
    void startEditing();

    // The background colour, also the line edit's.
    void setBackgroundColor(const QColor& color);
    QColor backgroundColor() const { return m_backgroundColor; }
    // A painted background and a frame exclude each other: setting one on
    // clears the other.
    void setPaintBackground(bool paint);
    bool paintsBackground() const { return m_paintBackground; }
    void setFramed(bool framed);
    bool isFramed() const { return m_framed; }
    // Loads the image and fits the label to it: its whole height, or the
    // height given from row offsetY on. Sizes are device-independent.
    void setBackgroundImage(const QString& imageFile);
    void setBackgroundImage(const QString& imageFile, int offsetY, int height);
    int imageOffsetY() const { return m_imageOffsetY; }
    double imageScale() const { return m_imageScale; }

    // Text and shadow colours; setting one makes the label use it.
    void setTextColor(const QColor& color);
    QColor textColor() const { return m_textColor; }
    bool isTextColorSet() const { return m_textColorSet; }
    void setShadowColor(const QColor& color);
    QColor shadowColor() const { return m_shadowColor; }
    bool isShadowColorSet() const { return m_shadowColorSet; }
    QColor borderColor() const { return m_borderColor; }

    void setAlignment(Qt::Alignment alignment) { m_alignment = alignment; }
    Qt::Alignment alignment() const { return m_alignment; }
    void setXOffset(int offset) { m_xOffset = offset; }
    int xOffset() const { return m_xOffset; }
    // Shrink the text to the width (cut middle).
    void setFitText(bool fit) { m_fitText = fit; }
    bool fitsText() const { return m_fitText; }
    // Before cutting, step the font down from 11 to 7 points.
    void setAdjustFontSize(bool adjust) { m_adjustFontSize = adjust; }
    bool adjustsFontSize() const { return m_adjustFontSize; }
    // The label's own font, and whether painting uses it.
    void setLabelFont(const QFont& font);
    void setLabelPointSize(int points);
    QFont labelFont() const { return m_font; }
    bool isFontSet() const { return m_fontSet; }
    // A finished edit forces the mirrored value to 1.
    void setValueChangeOnTextChanged(bool on) { m_valueChangeOnTextChanged = on; }
    bool valueChangeOnTextChanged() const { return m_valueChangeOnTextChanged; }
    // Shows only what follows the first ": " of the text; repaints.
    void setStripDeviceName(bool strip);
    bool stripsDeviceName() const { return m_stripDeviceName; }

    // Drags entering with data of this format are accepted; their data is
    // handed on by itemDropped. Empty: no drops.
    void setAcceptedDropFormat(const QString& format);
    QString acceptedDropFormat() const { return m_dropFormat; }
    // Data a left drag out of the label carries (taken over; null clears).
    void setDragData(QMimeData* data);

    // The text as drawn: the device name stripped and, with fitText, fitted
    // to the width. Gives the painter the font it is drawn in.
    QString displayText(QPainter& painter);

signals:
    void labelClicked(QGuiLabel* label);
    void textChanged(QGuiLabel* label);
    // The receiver owns the data.
    void itemDropped(QMimeData* data);
    void textChangedDone();

public slots:
    // The line edit finished: takes its text.
    void textEdited();
    // Takes the value's text.
    void textChanged(QGuiValue* value);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

    // Draws the text into the label's rectangle moved by xOffset and top:
    // with withShadow, first the shadow one pixel right and down when its
    // colour is set; then in the text colour, or with the painter's pen
    // when useTextColor is false.
    void drawLabelText(QPainter& painter, const QString& text, int top, bool withShadow, bool useTextColor);
    void setImageScale(double scale) { m_imageScale = scale; }
    // Called on every new line edit; subclasses connect to it.
    virtual void lineEditCreated(QLineEdit* edit);
    QLineEdit* lineEdit() const { return m_lineEdit; }

private:
    void applyLineEditStyle();
    void fitToImage(int height);

    QString m_text;
    QFont m_font;
    QPixmap m_backgroundImage;
    QColor m_textColor;
    QColor m_shadowColor;
    QColor m_backgroundColor;
    QColor m_borderColor;
    QPointer<QGuiValue> m_value;
    QLineEdit* m_lineEdit = nullptr;
    QCursor m_savedCursor;
    QPoint m_pressPosition;
    QString m_dropFormat;
    std::unique_ptr<QMimeData> m_dragData;
    Qt::Alignment m_alignment = Qt::AlignCenter;
    double m_imageScale = 1.0;
    int m_imageOffsetY = 0;
    int m_xOffset = 0;
    bool m_fontSet = false;
    bool m_textColorSet = false;
    bool m_shadowColorSet = false;
    bool m_fitText = true;
    bool m_adjustFontSize = false;
    bool m_paintBackground = false;
    bool m_framed = true;
    bool m_valueChangeOnTextChanged = true;
    bool m_textEditEnabled = false;
    bool m_stripDeviceName = false;
    bool m_finishingEdit = false;
};
