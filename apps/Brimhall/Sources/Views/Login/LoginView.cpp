/*
 * Builds the sign-in screen and runs the sign-in. The constructor stacks the language button,
 * brand header, card and footer over an animated backdrop that lies outside the layout. Session
 * signals, language changes and edits to the password lead to refreshFromSession, which sets the
 * card's state from m_auth, m_isBusy and the field's text. submit raises m_isBusy, awaits the
 * session's login and lowers it again, refreshing the card both times. makeCard creates the
 * widgets that refreshFromSession writes to without null checks, so it has to run before the first
 * refresh.
 */
#include "Views/Login/LoginView.h"

#include "Auth/AuthSession.h"
#include "Localization/LanguageManager.h"
#include "Localization/UiText.h"
#include "Theme/Appearance.h"
#include "Theme/Drawing.h"
#include "Theme/SymbolImage.h"
#include "Theme/SystemColors.h"
#include "Theme/TextStyles.h"
#include "Theme/ThemeStyle.h"
#include "Theme/ThemedLabel.h"
#include "Theme/XsanTheme.h"
#include "Views/Components/BorderedButton.h"
#include "Views/Components/BusySpinner.h"
#include "Views/Components/ControlText.h"
#include "Views/Components/LiveText.h"
#include "Views/Components/NeuralNetworkBackground.h"
#include "Views/Components/TolvaneLogo.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

using TextStyles::Design;
using TextStyles::Style;

namespace {

// Components run from 0 to 1. The cast lets the gradient stops be written as plain double
// literals.
QColor rgb(double r, double g, double b) {
    return QColor::fromRgbF(float(r), float(g), float(b));
}

// The card is 420 wide and padded 22; the banner's text sits after its 12-point symbol, 6 apart, padded 10.
constexpr int kCardTextWidth = 420 - 2 * 22;
// 420 - 44 leaves 376 for the card's text, and 376 - 20 - 12 - 6 leaves 338 for the banner's.
// refreshFromSession measures the error's wrapped height at this width, so a change to the
// banner's margins, spacing or symbol size in makeCard must be repeated here.
constexpr int kBannerTextWidth = kCardTextWidth - 2 * 10 - 12 - 6;

// The inner border shared by the card, the account box and the idle password field.
QColor quietBorder(bool dark) {
    // White at 10% in the dark appearance, the system separator at 45% in the light one. Paint
    // code calls this on each repaint, so a change of appearance needs no stored colour to be
    // updated.
    return dark ? QColor::fromRgbF(1, 1, 1, 0.10f) : SystemColors::withOpacity(SystemColors::separator(), 0.45);
}

// The screen's gradient with the animated backdrop over it, drawn as one opaque layer.
class LoginBackdrop : public NeuralNetworkBackground {
public:
    explicit LoginBackdrop(QWidget* parent) : NeuralNetworkBackground(parent) {
        setObjectName(QStringLiteral("loginBackdrop"));
        setOpacity(0.7, 0.55);
    }
    // The card's shadow falls on the backdrop, outside the card's own bounds, and follows the card's frame.
    void setShadowed(QWidget* card) {
        // The card must already sit in its final parent. The walk goes from the card up to, but
        // not including, the backdrop's own parent, and an ancestor added later would have no
        // filter, so its moves would leave the shadow behind.
        m_card = card;
        // The card moves with the column that holds it, too.
        for (QWidget* w = card; w && w != parentWidget(); w = w->parentWidget())
            w->installEventFilter(this);
        stillLayersChanged();
    }

protected:
    // Watches the card and its holders for changes that move, resize, show or hide the shadow. The
    // event is only observed here: the base class decides whether it goes on to the widget.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched->isWidgetType() && (event->type() == QEvent::Move || event->type() == QEvent::Resize ||
                                        event->type() == QEvent::Show || event->type() == QEvent::Hide))
            stillLayersChanged();
        return NeuralNetworkBackground::eventFilter(watched, event);
    }
    void drawOverlay(QPainter& p, QSizeF, bool dark) override {
        if (!m_card || !m_card->isVisible())
            return;
        // mapTo gives the card's corner in the shared parent, and subtracting pos() turns that
        // into backdrop coordinates: a card at (150, 200) with the backdrop at (0, 0) stays at
        // (150, 200). mapTo needs that parent to be an ancestor of the card.
        const QRectF card(m_card->mapTo(parentWidget(), QPoint(0, 0)) - pos(), m_card->size());
        // The 16 repeats the number LoginCard passes to drawPanel, so change the two together or
        // the shadow no longer fits the card's outline.
        Drawing::drawShadow(p, card, 16, 20, QPointF(0, 8), QColor::fromRgbF(0, 0, 0, dark ? 0.45f : 0.08f));
    }
    bool hasUnderlay() const override { return true; }
    // Runs the gradient from the top left to the bottom right corner. Every stop has full alpha
    // and the fill covers the whole size, which is what makes the backdrop opaque.
    void drawUnderlay(QPainter& p, QSizeF size, bool dark) override {
        QLinearGradient g(0, 0, size.width(), size.height());
        if (dark) {
            g.setColorAt(0, rgb(0.10, 0.13, 0.18));
            g.setColorAt(0.5, rgb(0.08, 0.10, 0.14));
            g.setColorAt(1, rgb(0.11, 0.14, 0.19));
        } else {
            g.setColorAt(0, rgb(0.93, 0.96, 0.99));
            g.setColorAt(0.5, rgb(0.88, 0.92, 0.97));
            g.setColorAt(1, rgb(0.94, 0.95, 0.97));
        }
        p.fillRect(QRectF(QPointF(0, 0), size), g);
    }

private:
    // Turns null when the card is destroyed, so drawOverlay's check also covers teardown, where
    // the card may go before the backdrop.
    QPointer<QWidget> m_card;
};

// The rounded panel that holds the form. It has no background besides what paintEvent draws, so
// the backdrop and its shadow show around the rounded corners.
class LoginCard : public QWidget {
public:
    explicit LoginCard(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_TranslucentBackground); }

protected:
    // Opaque in both appearances: the backdrop's ribbons and stars never show through the fields and their texts.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        Drawing::drawPanel(p, rect(), 16, SystemColors::windowBackground(), quietBorder(Appearance::isDark()));
    }

private:
};

// The panel behind the user's name and admin status. It only paints; makeCard gives it its layout
// and refreshFromSession fills in the texts.
class AccountBox : public QWidget {
public:
    explicit AccountBox(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_TranslucentBackground); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        Drawing::drawPanel(p, rect(), 10, SystemColors::controlBackground(), quietBorder(Appearance::isDark()));
    }
};

// The tinted panel behind an error message. At 12% opacity the card's own fill shows through, and
// refreshFromSession shows or hides the whole widget, so a hidden banner takes no room in the
// card.
class Banner : public QWidget {
public:
    explicit Banner(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_TranslucentBackground); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        Drawing::drawPanel(p, rect(), 8, SystemColors::withOpacity(XsanTheme::statusWarning(), 0.12));
    }
};

} // namespace

// The password field's rounded box; its border turns to the accent while the field has focus.
class PasswordBox : public QWidget {
public:
    // Adding the field to the layout makes this box its parent, so the box owns it from here on,
    // whatever parent it was created with. The filter lets the box see focus changes that are sent
    // to the field alone.
    PasswordBox(QLineEdit* field, QWidget* parent) : QWidget(parent), m_field(field) {
        setAttribute(Qt::WA_TranslucentBackground);
        auto* l = new QHBoxLayout(this);
        l->setContentsMargins(12, 12, 12, 12);
        l->addWidget(field);
        field->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // update() only schedules a repaint. By the time paintEvent runs, hasFocus() already gives
        // the new state, so no separate focus flag is kept.
        if (watched == m_field && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
            update();
        return QWidget::eventFilter(watched, event);
    }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor fill = SystemColors::textBackground();
        const QColor border = m_field->hasFocus() ? SystemColors::withOpacity(XsanTheme::accent(), 0.55)
                                                  : quietBorder(Appearance::isDark());
        Drawing::drawPanel(p, rect(), 10, fill, border);
    }

private:
    // A child of this box after construction, so it is valid whenever the box paints.
    QLineEdit* m_field;
};

// The prominent accent button: a spinner while busy, then the label, across the button's full width.
class ProminentButton : public QAbstractButton {
public:
    explicit ProminentButton(QWidget* parent) : QAbstractButton(parent), m_spinner(new BusySpinner(14, this)) {
        setFont(TextStyles::systemFont(13, QFont::DemiBold, Design::rounded));
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        m_spinner->setColor([] { return QColor(255, 255, 255, 220); });
        setProperty(ThemeStyle::ringFillProperty, XsanTheme::accent());
        m_spinner->hide();
    }
    // Set the new title before calling this. The spinner's place is worked out from the current
    // text, and only this method and a resize work it out again.
    void setBusy(bool busy) {
        m_spinner->setVisible(busy);
        layoutSpinner();
        update();
    }
    // The height is one text line plus 22, and the fixed vertical policy holds the button to it.
    // The width of 200 is just a starting point, since the horizontal policy lets the button fill
    // the card.
    QSize sizeHint() const override { return {200, QFontMetrics(font()).height() + 22}; }

protected:
    void resizeEvent(QResizeEvent*) override { layoutSpinner(); }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The darker accent keeps its white title at 4.5:1.
        QColor fill = XsanTheme::accentFill();
        // A factor of 115 divides the colour's brightness by 1.15, so a value of 230 becomes 200
        // while the button is held down.
        if (isDown())
            fill = fill.darker(115);
        // refreshFromSession disables the button while a sign-in runs, so the busy state is drawn
        // faded too, with the spinner beside the title.
        if (!isEnabled())
            fill.setAlphaF(0.45f);
        Drawing::drawPanel(p, rect(), 7, fill);
        p.setPen(isEnabled() ? Qt::white : QColor(255, 255, 255, 170));
        p.setFont(font());
        p.drawText(textRect(), Qt::AlignCenter, ControlText::shown(text()));
    }

private:
    // Moves the left edge past the spinner and its gap, and the title is then centred in what
    // remains. Together with layoutSpinner this centres spinner and title as one group.
    QRect textRect() const {
        if (!m_spinner->isVisible())
            return rect();
        return rect().adjusted(m_spinner->width() + 6, 0, 0, 0);
    }
    // Example with a 14-wide spinner, an 80-wide title and a 376-wide button: the group is 100
    // wide and the spinner starts at 138. textRect starts at 20 and is 356 wide, so the centred
    // title starts at 158, exactly 6 after the spinner. The 6 must stay the same in both methods,
    // and the measured string must be the one paintEvent draws.
    void layoutSpinner() {
        const QFontMetrics fm(font());
        const int textWidth = fm.horizontalAdvance(ControlText::shown(text()));
        const int total = m_spinner->width() + 6 + textWidth;
        const int x = (width() - total) / 2;
        m_spinner->move(x, (height() - m_spinner->height()) / 2);
    }

    BusySpinner* m_spinner;
};

// Both m_auth and its answers may be missing at this point: without a session the signals are not
// connected, and refreshFromSession leaves the form disabled.
LoginView::LoginView(AuthSession* auth, LanguageManager* lang, QWidget* parent)
    : QWidget(parent), m_auth(auth), m_lang(lang) {
    setObjectName(QStringLiteral("loginView"));

    auto* backdrop = new LoginBackdrop(this);
    // Puts the backdrop at the bottom of the stack, so the header, card and footer are drawn over
    // it and receive the mouse.
    backdrop->lower();

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // Top bar: the language button, 16 points from the top and the trailing edge.
    auto* top = new QHBoxLayout;
    top->setContentsMargins(0, 16, 16, 0);
    top->addStretch(1);
    auto* languageButton = new BorderedButton(QString(), TextStyles::systemFont(12, QFont::Bold, Design::rounded),
                                              QMargins(10, 6, 10, 6), this);
    languageButton->setObjectName(QStringLiteral("loginLanguageButton"));
    LiveText::follow(lang, languageButton, [lang, languageButton] {
        const bool english = lang->language() == AppLanguage::english;
        // The button shows the language that is not in use: 中 while the screen is English, EN
        // otherwise.
        languageButton->setText(english ? QStringLiteral("中") : QStringLiteral("EN"));
        languageButton->setToolTip(lang->t(QStringLiteral("toolbar.languageHelp")));
    });
    // Reached with Tab, so the language can change before signing in without the mouse.
    languageButton->setFocusPolicy(Qt::StrongFocus);
    connect(languageButton, &QAbstractButton::clicked, this, [lang] { lang->toggle(); });
    top->addWidget(languageButton);
    column->addLayout(top);

    // This spacer and the one below the card both grow, so spare height goes above and below the
    // form. They never shrink under 24 and 40.
    column->addSpacerItem(new QSpacerItem(0, 24, QSizePolicy::Minimum, QSizePolicy::MinimumExpanding));

    // The window is never narrower than 720, so the column always gets its 420.
    auto* centre = new QWidget(this);
    centre->setFixedWidth(420);
    auto* centreColumn = new QVBoxLayout(centre);
    centreColumn->setContentsMargins(0, 0, 0, 0);
    centreColumn->setSpacing(28);
    centreColumn->addWidget(makeBrandHeader());
    QWidget* card = makeCard();
    // The layout is already installed on centre, so this call moves the card from the view into
    // centre. setShadowed relies on that, because it walks the card's parents.
    centreColumn->addWidget(card);
    column->addWidget(centre, 0, Qt::AlignHCenter);

    column->addSpacerItem(new QSpacerItem(0, 40, QSizePolicy::Minimum, QSizePolicy::MinimumExpanding));

    auto* footer = new ThemedLabel(
        lang->t(QStringLiteral("login.footer")), TextStyles::font(Style::caption),
        [] { return SystemColors::secondaryLabel(); }, this);
    footer->setObjectName(QStringLiteral("loginFooter"));
    LiveText::label(lang, footer, QStringLiteral("login.footer"));
    footer->setAlignment(Qt::AlignHCenter);
    footer->setWordWrap(true);
    footer->setContentsMargins(40, 0, 40, 28);
    column->addWidget(footer);

    if (m_auth) {
        connect(m_auth, &AuthSession::lastErrorChanged, this, &LoginView::refreshFromSession);
        connect(m_auth, &AuthSession::isAdminUserChanged, this, &LoginView::refreshFromSession);
        connect(m_auth, &AuthSession::displayIdentityChanged, this, &LoginView::refreshFromSession);
    }
    // Each edit runs a refresh, because the submit button depends on whether the field is empty.
    // The connection has to follow makeCard, which creates the field.
    connect(m_password, &QLineEdit::textChanged, this, &LoginView::refreshFromSession);
    LiveText::follow(lang, this, [this] { refreshFromSession(); });

    backdrop->setShadowed(card);
    // resizeEvent uses m_backdrop without a null check, so it must be set before the constructor
    // ends.
    m_backdrop = backdrop;
    m_backdrop->setGeometry(rect());
}

// Takes the larger value in each direction: a form that needs 500 x 610 gives 720 x 610.
QSize LoginView::minimumSizeHint() const {
    // At least 720 x 560, more when the form needs it.
    return QWidget::minimumSizeHint().expandedTo(QSize(720, 560));
}

void LoginView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The backdrop fills the whole screen behind the layout.
    m_backdrop->setGeometry(rect());
}

QWidget* LoginView::makeBrandHeader() {
    auto* header = new QWidget(this);
    auto* v = new QVBoxLayout(header);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(12);
    v->addWidget(new TolvaneLogo(72, header), 0, Qt::AlignHCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    auto* title = new ThemedLabel(
        QStringLiteral("Tolvane"), TextStyles::systemFont(28, QFont::DemiBold, Design::rounded),
        [] { return SystemColors::label(); }, header);
    title->setAlignment(Qt::AlignHCenter);
    auto* tagline = new ThemedLabel(
        m_lang->t(QStringLiteral("brand.tagline")), TextStyles::font(Style::subheadline),
        [] { return SystemColors::secondaryLabel(); }, header);
    tagline->setObjectName(QStringLiteral("loginTagline"));
    LiveText::label(m_lang, tagline, QStringLiteral("brand.tagline"));
    tagline->setAlignment(Qt::AlignHCenter);
    texts->addWidget(title);
    texts->addWidget(tagline);
    v->addLayout(texts);
    return header;
}

QWidget* LoginView::makeCard() {
    auto* card = new LoginCard(this);
    card->setObjectName(QStringLiteral("loginCard"));
    auto* v = new QVBoxLayout(card);
    v->setContentsMargins(22, 22, 22, 22);
    v->setSpacing(18);

    auto* title = new ThemedLabel(
        m_lang->t(QStringLiteral("login.title")), TextStyles::systemFont(15, QFont::DemiBold, Design::rounded),
        [] { return SystemColors::label(); }, card);
    LiveText::label(m_lang, title, QStringLiteral("login.title"));
    v->addWidget(title);

    // Makes one field caption and ties its text to the language, so a caption needs only its key.
    const auto caption = [this, card](const QString& key) {
        auto* label = new ThemedLabel(
            m_lang->t(key), TextStyles::font(Style::caption, QFont::Medium),
            [] { return SystemColors::secondaryLabel(); }, card);
        LiveText::label(m_lang, label, key);
        return label;
    };

    // Account block.
    auto* account = new QVBoxLayout;
    account->setSpacing(6);
    account->addWidget(caption(QStringLiteral("login.macosUser")));
    auto* box = new AccountBox(card);
    auto* boxRow = new QHBoxLayout(box);
    boxRow->setContentsMargins(12, 12, 12, 12);
    boxRow->setSpacing(10);
    boxRow->addWidget(new SymbolImage(QStringLiteral("person.crop.circle.fill"), 22, XsanTheme::accent(), box), 0,
                      Qt::AlignVCenter);
    auto* who = new QVBoxLayout;
    who->setSpacing(2);
    // Starts empty; refreshFromSession writes the identity once there is a session to ask.
    m_identity = new ThemedLabel(
        QString(), TextStyles::font(Style::callout, QFont::DemiBold), [] { return SystemColors::label(); }, box);
    m_identity->setObjectName(QStringLiteral("loginIdentity"));
    who->addWidget(m_identity);
    auto* statusRow = new QHBoxLayout;
    statusRow->setSpacing(6);
    m_adminSymbol = new SymbolImage(QStringLiteral("checkmark.shield.fill"), 11, XsanTheme::statusOnline(), box);
    // A plain label, because its colour depends on the admin state and not on the theme alone.
    // refreshFromSession sets the colour together with the symbol's.
    m_adminStatus = new QLabel(box);
    m_adminStatus->setObjectName(QStringLiteral("loginAdminStatus"));
    m_adminStatus->setFont(TextStyles::font(Style::caption2, QFont::Medium));
    statusRow->addWidget(m_adminSymbol, 0, Qt::AlignVCenter);
    statusRow->addWidget(m_adminStatus, 0, Qt::AlignVCenter);
    statusRow->addStretch(1);
    who->addLayout(statusRow);
    boxRow->addLayout(who, 1);
    account->addWidget(box);
    v->addLayout(account);

    // Password block.
    auto* passwordBlock = new QVBoxLayout;
    passwordBlock->setSpacing(6);
    passwordBlock->addWidget(caption(QStringLiteral("login.password")));
    m_password = new QLineEdit(card);
    m_password->setObjectName(QStringLiteral("loginPassword"));
    m_password->setEchoMode(QLineEdit::Password);
    // PasswordBox draws the fill, border and focus colour. The field's own frame, background and
    // macOS focus ring are therefore turned off, or they would appear inside the rounded box.
    m_password->setFrame(false);
    LiveText::placeholder(m_lang, m_password, QStringLiteral("login.passwordPlaceholder"));
    m_password->setAttribute(Qt::WA_MacShowFocusRect, false);
    m_password->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; }"));
    m_password->setFont(TextStyles::font(Style::body));
    // The returned task is dropped on purpose: a QCoro task starts at once and keeps running
    // without its handle.
    connect(m_password, &QLineEdit::returnPressed, this, [this] { submit(); });
    m_passwordBox = new PasswordBox(m_password, card);
    passwordBlock->addWidget(m_passwordBox);
    v->addLayout(passwordBlock);

    // Error banner.
    m_banner = new Banner(card);
    m_banner->setObjectName(QStringLiteral("loginErrorBanner"));
    auto* bannerRow = new QHBoxLayout(m_banner);
    bannerRow->setContentsMargins(10, 10, 10, 10);
    bannerRow->setSpacing(6);
    bannerRow->addWidget(
        new SymbolImage(QStringLiteral("exclamationmark.triangle.fill"), 12, XsanTheme::statusWarning(), m_banner), 0,
        Qt::AlignTop);
    m_bannerText = new ThemedLabel(
        QString(), TextStyles::font(Style::caption), [] { return SystemColors::label(); }, m_banner);
    m_bannerText->setObjectName(QStringLiteral("loginErrorText"));
    m_bannerText->setWordWrap(true);
    m_bannerText->setTextInteractionFlags(Qt::TextSelectableByMouse);
    bannerRow->addWidget(m_bannerText, 1);
    // Hidden until refreshFromSession finds an error in the session.
    m_banner->hide();
    v->addWidget(m_banner);

    // Submit button.
    m_submit = new ProminentButton(card);
    m_submit->setObjectName(QStringLiteral("loginSubmit"));
    ControlText::set(m_submit, m_lang->t(QStringLiteral("login.submit")));
    m_submit->setFocusPolicy(Qt::StrongFocus);
    connect(m_submit, &QAbstractButton::clicked, this, [this] { submit(); });
    v->addWidget(m_submit);

    auto* note = new ThemedLabel(
        m_lang->t(QStringLiteral("login.passwordNote")), TextStyles::font(Style::caption2),
        [] { return SystemColors::tertiaryLabel(); }, card);
    note->setWordWrap(true);
    // The card's width is fixed, so the wrapped height is known; a window's layout does not ask for it itself.
    LiveText::follow(m_lang, note, [this, note] {
        note->setText(m_lang->t(QStringLiteral("login.passwordNote")));
        // The text must be set first, since the height is measured from it. A language change can
        // alter the number of lines, so both steps run together.
        note->setMinimumHeight(note->heightForWidth(kCardTextWidth));
    });
    v->addWidget(note);
    return card;
}

// Rebuilds the card's changing parts from current state, so it can be called at any time and in
// any order of signals. Without a session, admin and checking are both false: the status reads as
// not admin and the field and button are disabled.
void LoginView::refreshFromSession() {
    const bool admin = m_auth && m_auth->isAdminUser();
    // While the check runs the password may be typed already: a sign-in waits for the check's answer.
    const bool checking = m_auth && !m_auth->isAdminUserKnown();
    if (m_auth)
        m_identity->setText(m_auth->displayIdentity().render(m_lang->language()));
    const QColor statusColor = admin ? XsanTheme::statusOnline() : XsanTheme::statusOffline();
    m_adminSymbol->setSymbol(admin ? QStringLiteral("checkmark.shield.fill")
                                   : QStringLiteral("exclamationmark.shield.fill"));
    m_adminSymbol->setColor(statusColor);
    // Checking wins over the other two texts. Until the answer is known the symbol and colour
    // still follow admin, so they normally show the offline look beside the checking text.
    m_adminStatus->setText(m_lang->t(checking ? QStringLiteral("login.adminChecking")
                                     : admin  ? QStringLiteral("login.localAdmin")
                                              : QStringLiteral("login.notAdmin")));
    SystemColors::setTextColor(m_adminStatus, statusColor);

    const std::optional<UiText> error = m_auth ? m_auth->lastError() : std::nullopt;
    if (error) {
        m_bannerText->setText(error->render());
        // Measured after setText and at the banner's fixed text width, so a long message gets the
        // height of all its wrapped lines.
        m_bannerText->setMinimumHeight(m_bannerText->heightForWidth(kBannerTextWidth));
        m_banner->show();
    } else {
        m_banner->hide();
        m_bannerText->clear();
    }

    m_password->setEnabled(!m_isBusy && (admin || checking));
    // The button needs one thing more than the field: some text. With an admin user and an empty
    // field, the field is enabled and the button is not.
    m_submit->setEnabled(!m_isBusy && (admin || checking) && !m_password->text().isEmpty());
    // The title comes before setBusy, which places the spinner by the width of the title it finds.
    ControlText::set(m_submit,
                     m_lang->t(m_isBusy ? QStringLiteral("login.submitting") : QStringLiteral("login.submit")));
    m_submit->setBusy(m_isBusy);
}

void LoginView::setBusy(bool busy) {
    m_isBusy = busy;
    refreshFromSession();
}

// Runs one sign-in at a time. m_isBusy is raised before the first suspension, so a second Return
// or click during the wait ends at the guard.
QCoro::Task<> LoginView::submit() {
    if (m_isBusy || !m_auth)
        co_return;
    setBusy(true);
    // The view and the session can both be destroyed while login is awaited. After the wait, self
    // must be tested before any member is touched, and auth is tested separately.
    QPointer<LoginView> self(this);
    QPointer<AuthSession> auth = m_auth;
    const QString password = m_password->text();
    co_await auth->login(password);
    // Signing in replaces this screen; it may be gone by now.
    if (!self)
        co_return;
    const bool signedIn = auth && auth->isAuthenticated();
    // Clearing while still busy means the refresh that follows setBusy(false) finds an empty field
    // and keeps the button disabled.
    if (signedIn)
        m_password->clear();
    // Must come before the focus step: the field was disabled during the sign-in, which takes its
    // focus away, and a disabled widget cannot be focused.
    setBusy(false);
    if (m_password->isEnabled() && isVisible()) {
        m_password->setFocus();
        // A refused password is selected, so what is typed next replaces it.
        if (!signedIn)
            m_password->selectAll();
    }
}

// QLineEdit passes Return on to its parent after emitting returnPressed, so the same key press can
// arrive here too. The focus test keeps it from being handled twice.
void LoginView::keyPressEvent(QKeyEvent* event) {
    // Return is the window's default action; in the password field the field itself submits.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && focusWidget() != m_password) {
        if (m_submit->isEnabled())
            m_submit->click();
        // Return and Enter are accepted even when the button is disabled, so they do not travel on
        // to the parent.
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void LoginView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Waits for the event loop, so focus is set after the show has been handled. This happens on
    // every show, and only if the field is enabled by then.
    QTimer::singleShot(0, this, [self = QPointer<LoginView>(this)] {
        if (self && self->m_password->isEnabled())
            self->m_password->setFocus();
    });
}
