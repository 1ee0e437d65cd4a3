#pragma once

#include <QColor>
#include <QList>

#include <cstdint>

class IZuMox3HostColorListener;

namespace Tarvik {
class FUnknown;
}

// Keeps the colour of a host object within a context (the track context)
// in step with the host. A colour set while the host reports none waits
// until a refresh finds the host's colour. Holds one reference to the
// object and the context.
class ZuMox3HostColor
{
public:
    ZuMox3HostColor() = default;
    ZuMox3HostColor(Tarvik::FUnknown* hostObject, Tarvik::FUnknown* context);
    ~ZuMox3HostColor();

    ZuMox3HostColor(const ZuMox3HostColor&) = delete;
    ZuMox3HostColor& operator=(const ZuMox3HostColor&) = delete;

    QColor color() const { return m_color; }
    // Sets the host's colour when it differs; kept pending while the host
    // reports no colour.
    void setColor(const QColor& color);
    // Hands a pending colour to the host, then takes the host's colour,
    // telling the listeners when it changed.
    void refresh();
    // Store and refresh.
    void setHostObject(Tarvik::FUnknown* hostObject);
    void setContext(Tarvik::FUnknown* context);

    // Each listener once; null ignored; not owned.
    void addColorListener(IZuMox3HostColorListener* listener);
    void removeColorListener(IZuMox3HostColorListener* listener);

    static std::uint32_t toHost(const QColor& color);
    static QColor fromHost(std::uint32_t color);

    static constexpr int kDefaultRed = 143;
    static constexpr int kDefaultGreen = 161;
    static constexpr int kDefaultBlue = 179;

private:
    // The host's colour; false when the host reports none.
    bool hostColor(std::uint32_t& color) const;

    QColor m_pendingColor;
    QColor m_color{kDefaultRed, kDefaultGreen, kDefaultBlue};
    QList<IZuMox3HostColorListener*> m_listeners;
    Tarvik::FUnknown* m_hostObject = nullptr;
    Tarvik::FUnknown* m_context = nullptr;
    bool m_pending = false;
};
