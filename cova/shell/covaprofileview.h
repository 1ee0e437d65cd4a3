#pragma once

#include <QPointer>
#include <QWidget>

class ZuMediaProjectClient;

// The "Profile" tab. So far an empty page of its size that paints its
// style-sheet background.
class CovaProfileView : public QWidget
{
    Q_OBJECT

public:
    CovaProfileView(QWidget* parent, ZuMediaProjectClient* client, int width, int height);

    ZuMediaProjectClient* client() const { return m_client; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPointer<ZuMediaProjectClient> m_client;
};
