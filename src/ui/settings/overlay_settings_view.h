#pragma once

#include <QWidget>

class AppSettings;
class QBoxLayout;
class QVBoxLayout;

// The Overlay tab: how cards look and behave, the startup card, the API port
// and the talk endpoint. Every control writes its setting the moment it
// changes and follows changes made elsewhere; nothing is kept here.
class OverlaySettingsView : public QWidget {
    Q_OBJECT
public:
    explicit OverlaySettingsView(AppSettings* settings, QWidget* parent = nullptr);

private:
    using Getter = double (AppSettings::*)() const;
    using Setter = void (AppSettings::*)(double);
    using BoolGetter = bool (AppSettings::*)() const;
    using BoolSetter = void (AppSettings::*)(bool);
    using StringGetter = QString (AppSettings::*)() const;
    using StringSetter = void (AppSettings::*)(const QString&);
    using Changed = void (AppSettings::*)();

    struct Slider {
        const char* name;
        QString label;
        double minimum;
        double maximum;
        double step;
        // Formats the stored value for the line above the slider.
        QString (*shown)(double);
        Getter get;
        Setter set;
        Changed changed;
        QString help;
    };

    QWidget* animation();
    QWidget* colors();
    QWidget* layout();
    QWidget* calls();
    QWidget* shape();
    QWidget* startup();
    QWidget* apiServer();
    QWidget* compose();
    QWidget* footer();

    void addSlider(QVBoxLayout* rows, const Slider& slider);
    void addSwitch(QVBoxLayout* rows, const char* name, const QString& label, const char* iconName, BoolGetter get,
                   BoolSetter set, Changed changed);
    void addColor(QVBoxLayout* rows, const QString& label, StringGetter get, StringSetter set, Changed changed);

    AppSettings* settings_;
};
