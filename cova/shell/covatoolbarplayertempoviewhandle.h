#pragma once

#include <QWidget>

class QLabel;
class ZuQLineEdit;

// The tempo field of the compact player tool bar: the transport's tempo as
// "bpm.thousandths"; a click puts a line edit in its place, and Return sets
// the tempo from it.
class CovaToolbarPlayerTempoViewHandle : public QWidget
{
    Q_OBJECT

public:
    explicit CovaToolbarPlayerTempoViewHandle(QWidget* parent = nullptr);

    // The tempo as shown: whole and thousandths, each at least 3 digits.
    static QString tempoText(double tempo);
    // Whole beats and the digits after the point as a decimal fraction;
    // empty parts count as 0. False when a part is not decimal digits.
    static bool parseTempo(const QString& text, double* tempo);

    QLabel* label() const { return m_label; }
    ZuQLineEdit* lineEdit() const { return m_edit; }
    // Replaces the label by the line edit holding the shown text.
    void startEditing();

public slots:
    void keywordReturnPressed();

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    QLabel* m_label = nullptr;
    ZuQLineEdit* m_edit = nullptr;
};
