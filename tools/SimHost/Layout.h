// `simhost layout DIR`: lays out a simulated system root with tool links, state and a demo SAN.
#pragma once

#include <QString>
#include <QStringList>

namespace SimHost {

// Profiles: "demo" (a working SAN), "bare" (tools but no SAN), "no-xsan" (no Xsan tool at all),
// "broken" (tools that hang, print invalid UTF-8 or complain), "large" (the demo SAN at a site's size).
struct LayoutContext {
    QString root;
    QString profile = QStringLiteral("demo");
    QString user;      // the simulated local administrator (the user running the layout)
    QString password;  // that administrator's password
    QString simhostBinary;
    int directoryUsers = 0; // --users: the large profile's count of network users (0: its own 5,000)

    QString path(const QString& absolute) const { return root + absolute; }
    bool demo() const { return profile == QLatin1String("demo") || large(); }
    bool large() const { return profile == QLatin1String("large"); }
    bool hasXsan() const { return profile != QLatin1String("no-xsan"); }
    // Writes a file under the root, creating folders.
    bool write(const QString& absolute, const QByteArray& bytes) const;
    bool mkdir(const QString& absolute) const;
    bool link(const QString& absolute, const QString& target) const;
};

int layoutMain(const QStringList& args);

// Steps of each area, called in this order by layoutMain. Each adds what its stand-ins need.
void layoutFoundation(const LayoutContext& ctx);
void layoutDiscovery(const LayoutContext& ctx);
void layoutDirectory(const LayoutContext& ctx);
void layoutXsan(const LayoutContext& ctx);
void layoutXsanWrite(const LayoutContext& ctx);
void layoutServices(const LayoutContext& ctx);
// Last, for the "large" profile: grows what the demo steps laid out (LayoutLarge.cpp).
void layoutLarge(const LayoutContext& ctx);

} // namespace SimHost
