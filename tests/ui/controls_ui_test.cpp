// Form elements, buttons, sounds and floating frames in the editor, offscreen:
// a small form built through the Inserisci commands and the property window,
// used in preview (a check box clicked, the reset button restoring it), a
// sound and a floating frame added, the hypertext saved and opened again.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <map>
#include <memory>

#include "convert/hqv_from_html.h"
#include "document/format1.h"
#include "document/hqv_set.h"
#include "page/placed_controls.h"
#include "page/placed_floating.h"
#include "page/placed_forms.h"
#include "page/placed_media.h"
#include "platform/media_player.h"
#include "platform/messages.h"
#include "qt_test_app.h"
#include "support/page_text.h"
#include "ui/control_commands.h"
#include "ui/dialogs/control_properties.h"
#include "ui/dialogs/links.h"
#include "ui/icons.h"
#include "ui/main_window.h"

namespace ovik::ui {
namespace {

struct ControlsUi : ::testing::Test {
    QTemporaryDir dir;
    QString file;
    std::unique_ptr<platform::InMemorySettings> store;
    std::unique_ptr<TMainForm> window;

    void SetUp() override {
        TestApp();
        file = dir.filePath("modulo.hqv");
        {
            platform::RecordingMessages msgs;
            THQVset set(msgs);
            set.NewHypertext();
            for (const char* t : {"Zero", "Uno"}) {
                THQVoggetto* p = set.AddNewObject(testoHtml);
                p->SetName(t);
                p->SetContent(testing::Content(std::string("<Z S0 >") + t + " "));
            }
            ASSERT_TRUE(set.SaveHypertext(file.toStdString()));
        }
        store = std::make_unique<platform::InMemorySettings>();
        window = std::make_unique<TMainForm>(*store);
        ASSERT_TRUE(window->OpenDocument(file));
        window->ShowPage(0);
        window->resize(1000, 700);
        window->show();
        QApplication::processEvents();
    }
    TPageView& View() { return *window->View(); }
    QRect RectOf(const PlacedObject* c) {
        for (const DisplayItem& item : View().VisibleList().items)
            if (const auto* o = std::get_if<ObjectItem>(&item); o && View().Page()->ControlAt(o->controlIndex) == c)
                return QRect(o->rect.left, o->rect.top, o->rect.right - o->rect.left, o->rect.bottom - o->rect.top);
        return {};
    }
    template <class T>
    std::vector<T*> Controls(ControlClass cls) {
        std::vector<T*> out;
        for (auto& c : View().Page()->Controls())
            if (auto* t = dynamic_cast<T*>(c.get()); t && t->Class() == cls) out.push_back(t);
        return out;
    }
    void Key(int key, const QString& text = {}, Qt::KeyboardModifiers mods = {}) {
        QKeyEvent e(QEvent::KeyPress, key, mods, text);
        QApplication::sendEvent(&View(), &e);
        QApplication::processEvents();
    }
    void Type(const QString& text) {
        for (QChar ch : text) Key(0, QString(ch));
    }
    void Mouse(QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
        QWidget* vp = View().viewport();
        QMouseEvent e(type, QPointF(at), vp->mapToGlobal(QPointF(at)),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, {});
        QApplication::sendEvent(vp, &e);
        QApplication::processEvents();
    }
    void Click(QPoint at) {
        QWidget* vp = View().viewport();
        for (auto type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent e(type, QPointF(at), vp->mapToGlobal(QPointF(at)), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, {});
            QApplication::sendEvent(vp, &e);
        }
        QApplication::processEvents();
    }
};

TEST_F(ControlsUi, AFormIsBuiltUsedInPreviewResetSavedAndOpenedAgain) {
    TControlCommands& commands = window->Controls();
    // The property window answers Ok, with the list's items and the frame's page filled in.
    commands.execWindow = [](QDialog& d) {
        if (auto* p = dynamic_cast<TFPropControllo*>(&d)) {
            if (p->text->isVisibleTo(p)) p->text->setPlainText("uno\n1\nX\ndue\n2\n\n");
            if (p->page->isVisibleTo(p)) p->page->setCurrentIndex(p->page->findData(1));
        }
        return int(QDialog::Accepted);
    };
    const struct {
        const char* action;
    } steps[] = {{"InsertFormStart"}, {"InsertFormEdit"},   {"InsertFormRadio"}, {"InsertFormCheck"},
                 {"InsertFormList"},  {"InsertFormSubmit"}, {"InsertFormReset"}};
    for (const auto& s : steps) {
        QAction* a = window->Action(s.action);
        ASSERT_NE(a, nullptr) << s.action;
        ASSERT_TRUE(a->isEnabled()) << s.action;
        a->trigger();
    }
    // The list was filled through its property window.
    window->Controls().Insert(inputStat, 8, true);
    // A sound and a floating frame on page 1.
    THQVoggetto* sound = window->Set().AddEmbeddedFile([&] {
        const QString wav = dir.filePath("suono.wav");
        QFile f(wav);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("RIFF....WAVE");
        return wav.toStdString();
    }());
    ASSERT_NE(sound, nullptr);
    auto media = NewControlObject(window->Set(), multiMedia, 1);
    media->SetI32(17, sound->Id());
    ASSERT_TRUE(View().InsertControl(std::move(media)));
    window->Action("InsertFrame")->trigger();
    QApplication::processEvents();

    auto checks = Controls<TMyyCheckedControl>(ControlClass::CheckBox);
    ASSERT_EQ(checks.size(), 1u);
    ASSERT_EQ(Controls<TMyyListBox>(ControlClass::ListBox).size(), 2u);
    EXPECT_EQ(Controls<TMyyListBox>(ControlClass::ListBox)[1]->Selected(), std::vector<int32_t>{0});

    // Preview: the check box is clicked on, the reset button brings it back.
    View().SetReadOnly(true);
    QApplication::processEvents();
    checks = Controls<TMyyCheckedControl>(ControlClass::CheckBox);
    auto* check = checks.at(0);
    const QRect box = RectOf(check);
    ASSERT_FALSE(box.isNull());
    EXPECT_FALSE(check->Checked);
    Click(box.center());
    EXPECT_TRUE(check->Checked);
    auto buttons = Controls<TMyyButton>(ControlClass::Button);
    ASSERT_EQ(buttons.size(), 2u);
    TMyyButton* reset = buttons[1];
    ASSERT_TRUE(reset->Reset());
    Click(RectOf(reset).center());
    EXPECT_FALSE(check->Checked);
    View().SetReadOnly(false);

    // Saved and opened again, every object is there.
    View().StorePage(TPageView::AfterStore::Drop);
    ASSERT_TRUE(window->Set().SaveHypertext(dir.filePath("salvato.hqv").toStdString()));
    platform::RecordingMessages msgs;
    THQVset again(msgs);
    ASSERT_TRUE(again.OpenHypertext(dir.filePath("salvato.hqv").toStdString()));
    Bytes content;
    ASSERT_TRUE(again.Page(0)->ReadContent(content));
    std::vector<int32_t> tags = ObjectTagsIn(content);
    std::map<int, int> kinds;
    for (int32_t t : tags) ++kinds[IdKind(t)];
    EXPECT_EQ(kinds[inizioForm], 1);
    EXPECT_EQ(kinds[inputStat], 5 + 1);  // edit, radio, check box, two lists, the frame
    EXPECT_EQ(kinds[bottoneCGI], 2);
    EXPECT_EQ(kinds[multiMedia], 1);
    for (int32_t t : tags)
        if (IdKind(t) == inputStat && again.GetObjectById(t)->State() == 18) {
            EXPECT_EQ(IdNumber(again.GetObjectById(t)->I32(108)), 1);
        }
}

TEST_F(ControlsUi, AReaderTypesPicksAndPlaysInPreviewAndResetBringsTheFormBack) {
    THQVset& set = window->Set();
    auto edit = NewControlObject(set, inputStat, 1);
    edit->SetStr(form_rec::kValue, form_rec::kValueLen, "Mario");
    edit->SetU8(form_rec::kShowInitial, 1);
    auto memo = NewControlObject(set, inputStat, 4);
    auto list = NewControlObject(set, inputStat, 8);
    list->SetU8(form_rec::kWidthChars, 3);
    list->SetContent(testing::Content("uno\r\n1\r\nX\r\ndue\r\n2\r\n\r\ntre\r\n3\r\n\r\n"));
    auto combo = NewControlObject(set, inputStat, 9);
    combo->SetContent(testing::Content("rosso\r\nr\r\n\r\nverde\r\nv\r\nX\r\n"));
    THQVoggetto* wav = set.AddEmbeddedFile([&] {
        const QString path = dir.filePath("suono.wav");
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("RIFF....WAVE");
        return path.toStdString();
    }());
    ASSERT_NE(wav, nullptr);
    auto sound = NewControlObject(set, multiMedia, 1);
    sound->SetI32(media_rec::kFile, wav->Id());
    sound->SetU8(media_rec::kCyclic, 0);
    for (auto* o : {&edit, &memo, &list, &combo, &sound}) ASSERT_TRUE(View().InsertControl(std::move(*o)));
    window->Controls().Insert(bottoneCGI, button_rec::kReset, false);
    View().SetReadOnly(true);
    QApplication::processEvents();

    auto* e = Controls<TMyyEdit>(ControlClass::Edit).at(0);
    auto* m = Controls<TMyyMemo>(ControlClass::Memo).at(0);
    auto* l = Controls<TMyyListBox>(ControlClass::ListBox).at(0);
    auto* cb = Controls<TMyyListBox>(ControlClass::ComboBox).at(0);
    auto* reset = Controls<TMyyButton>(ControlClass::Button).at(0);
    EXPECT_EQ(View().FocusedControl(), nullptr);

    // A click at the field's right end puts the caret after the text.
    const QRect er = RectOf(e);
    Click(QPoint(er.right() - 2, er.center().y()));
    EXPECT_EQ(View().FocusedControl(), e);
    EXPECT_EQ(e->caret, 5);
    Type(" Rossi");
    Key(Qt::Key_Home);
    Key(Qt::Key_Delete);
    Type("D");
    EXPECT_EQ(e->ValueText(), "Dario Rossi");
    // Tab goes on to the text box, which takes Enter as a line break.
    Key(Qt::Key_Tab, "\t");
    EXPECT_EQ(View().FocusedControl(), m);
    Type("riga");
    Key(Qt::Key_Return, "\r");
    Type("altra");
    EXPECT_EQ(m->ValueText(), "riga\r\naltra");
    // The list: the keys move its selection; a click picks a line.
    Key(Qt::Key_Tab, "\t");
    EXPECT_EQ(View().FocusedControl(), l);
    Key(Qt::Key_Down);
    EXPECT_EQ(l->ValueText(), "2");
    const QRect lr = RectOf(l);
    Click(QPoint(lr.left() + 5, lr.top() + TMyyListBox::kListMargin + 2 * QFontMetrics(QApplication::font()).lineSpacing() + 2));
    EXPECT_EQ(l->ValueText(), "3");
    // A combo box opens its drop-down; the item picked there is shown.
    EXPECT_EQ(cb->ValueText(), "v");
    Click(RectOf(cb).center());
    QMenu* drop = View().ComboDropDown();
    ASSERT_NE(drop, nullptr);
    ASSERT_EQ(drop->actions().size(), 2);
    EXPECT_TRUE(drop->actions()[1]->isChecked());
    drop->actions()[0]->trigger();
    drop->hide();
    EXPECT_EQ(cb->ValueText(), "r");
    // Shift+Tab goes back; Escape gives the keys back to the page.
    Key(Qt::Key_Backtab, {}, Qt::ShiftModifier);
    EXPECT_EQ(View().FocusedControl(), l);
    Key(Qt::Key_Escape);
    EXPECT_EQ(View().FocusedControl(), nullptr);

    // The sound's bar: play, then stop, reach the (recording) player.
    auto* players = dynamic_cast<platform::RecordingMediaPlayers*>(&View().MediaPlayers());
    ASSERT_NE(players, nullptr);
    auto* s = Controls<TMyyMultimedia>(ControlClass::Multimedia).at(0);
    const QRect sr = RectOf(s);
    players->log.clear();
    Click(sr.topLeft() + QPoint(5, 5));
    Click(sr.topLeft() + QPoint(TMyyMultimedia::kPlayerWidth / 2, 5));
    EXPECT_EQ(players->log, (std::vector<std::string>{"play", "stop", "rewind"}));

    // The reset button brings back what the records hold; the records never changed.
    Click(RectOf(reset).center());
    EXPECT_EQ(e->ValueText(), "Mario");
    EXPECT_EQ(m->ValueText(), "");
    EXPECT_EQ(l->ValueText(), "1");
    EXPECT_EQ(cb->ValueText(), "v");
    EXPECT_EQ(e->Object()->Str(form_rec::kValue, form_rec::kValueLen), "Mario");
    EXPECT_EQ(ContentText(*m->Object()), "");
}

TEST_F(ControlsUi, AFloatingFrameShowsItsPageInsideAndFollowsLinksByItsTarget) {
    THQVoggetto* due = window->Set().AddNewObject(testoHtml);
    due->SetName("Due");
    due->SetContent(testing::Content("<Z S0 >Due "));
    struct Case {
        uint8_t target;
        int32_t innerAfter, outerAfter;
    };
    for (const Case& c : {Case{TMyyFloating::kSelf, 2, 0}, Case{TMyyFloating::kTop, 1, 2},
                          Case{TMyyFloating::kBlank, 1, 2}}) {
        SCOPED_TRACE(int(c.target));
        View().SetReadOnly(false);
        window->ShowPage(0);
        auto frame = NewControlObject(window->Set(), inputStat, form_rec::kFloating);
        frame->SetI32(form_rec::kPage, MakeId(testoHtml, 1));
        frame->SetU8(form_rec::kTarget, c.target);
        ASSERT_TRUE(View().InsertControl(std::move(frame)));
        auto* f = Controls<TMyyFloating>(ControlClass::Floating).at(0);
        View().viewport()->repaint();
        View().PlaceFloatingFrames();
        // In the editor the inner page shows, and the author's clicks go to the frame.
        TPageView* inner = View().FloatingFrameView(f->ControlIndex());
        ASSERT_NE(inner, nullptr);
        EXPECT_EQ(inner->PageNumber(), 1);
        EXPECT_TRUE(inner->ReadOnly());
        EXPECT_TRUE(inner->testAttribute(Qt::WA_TransparentForMouseEvents));
        EXPECT_EQ(inner->geometry(), RectOf(f));
        EXPECT_TRUE(inner->isVisible());

        View().StorePage(TPageView::AfterStore::Drop);
        window->ShowPage(0);
        View().SetReadOnly(true);
        QApplication::processEvents();
        f = Controls<TMyyFloating>(ControlClass::Floating).at(0);
        View().viewport()->repaint();
        View().PlaceFloatingFrames();
        const int32_t index = f->ControlIndex();
        inner = View().FloatingFrameView(index);
        ASSERT_NE(inner, nullptr);
        EXPECT_FALSE(inner->testAttribute(Qt::WA_TransparentForMouseEvents));
        EXPECT_EQ(inner->Model().AutoJump(), c.target == TMyyFloating::kSelf);
        // A link of the inner page: inside for "_self", the outer view's otherwise.
        emit inner->FollowLink(MakeId(testoHtml, 2));
        for (int i = 0; i < 5; ++i) QApplication::processEvents();
        EXPECT_EQ(View().PageNumber(), c.outerAfter);
        if (c.outerAfter == 0) {
            ASSERT_EQ(View().FloatingFrameView(index), inner);
            EXPECT_EQ(inner->PageNumber(), c.innerAfter);
        } else {
            EXPECT_EQ(View().FloatingFrameView(index), nullptr);
        }
        // The next case starts from a page without the frame.
        View().SetReadOnly(false);
        window->ShowPage(0);
        window->Set().Page(0)->SetContent(testing::Content("<Z S0 >Zero "));
        window->ShowPage(0);
    }
}

TEST_F(ControlsUi, EveryIconTheControlsNameIsAPictureOfItsWidth) {
    struct Case {
        const char* name;
        int width;
    };
    const Case cases[] = {
        {"notepad", 18}, {"html", 18},    {"binary", 18},  {"lancia", 18},  {"ancora", 18},   {"triang", 18},
        {"imagelk", 36}, {"fogliolk", 36}, {"foglio", 36}, {"fond", 18},    {"xcoord", 36},   {"ycoord", 36},
        {"par", 18},     {"hidden", 18},  {"dinlist", 18}, {"dinhtml", 18}, {"iniziof", 18},  {"nota", 18},
        {"dbtesto", 36}, {"dbdb", 18},    {"dbquery", 18}, {"dbbegin", 18}, {"dbend", 18},    {"dbcount", 18},
        {"dbfirst", 18}, {"dblast", 18},  {"dbrep", 27},   {"dbsalto", 36},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage& icon = ControlIcon(c.name);
        ASSERT_FALSE(icon.isNull());
        EXPECT_EQ(icon.width(), c.width);
        EXPECT_EQ(icon.height(), 18);
        EXPECT_EQ(&ControlIcon(c.name), &icon);  // read once
    }
    // Database elements take their icon's width.
    for (uint8_t type : {9, 19, 21}) EXPECT_EQ(ControlIcon(DbLookOf(type).icon).width(), DbLookOf(type).width);
    EXPECT_TRUE(ControlIcon("nessuna").isNull());
}

TEST_F(ControlsUi, AClickSelectsAControlAndItsHandlesResizeItWithUndo) {
    THQVset& set = window->Set();
    auto video = NewControlObject(set, multiMedia, 3);
    video->SetU8(media_rec::kCyclic, 0);
    video->SetI16(media_rec::kWidth, 160);
    video->SetI16(media_rec::kHeight, 60);
    ASSERT_TRUE(View().InsertControl(std::move(video)));
    ASSERT_TRUE(View().InsertControl(NewControlObject(set, bottoneCGI, button_rec::kSubmit)));
    auto* m = Controls<TMyyMultimedia>(ControlClass::Multimedia).at(0);
    QRect r = RectOf(m);
    ASSERT_EQ(r.size(), QSize(160, 90));

    // A click on the video selects it; a drag of its bottom-right handle
    // resizes it, the player's bar left out of the stored height.
    Click(r.center());
    ASSERT_EQ(View().SelectedControl(), m);
    Mouse(QEvent::MouseButtonPress, r.bottomRight() + QPoint(1, 1), Qt::LeftButton);
    ASSERT_NE(View().ControlGesture(), nullptr);
    Mouse(QEvent::MouseMove, r.bottomRight() + QPoint(41, 21), Qt::LeftButton);
    EXPECT_TRUE(View().ControlGesture()->BandShown());
    Mouse(QEvent::MouseButtonRelease, r.bottomRight() + QPoint(41, 21), Qt::NoButton);
    EXPECT_EQ(View().ControlGesture(), nullptr);
    m = Controls<TMyyMultimedia>(ControlClass::Multimedia).at(0);
    EXPECT_EQ(m->Object()->I16(media_rec::kWidth), 200);
    EXPECT_EQ(m->Object()->I16(media_rec::kHeight), 80);
    EXPECT_EQ(RectOf(m).size(), QSize(200, 110));
    EXPECT_TRUE(View().Modified());
    QImage shot = View().viewport()->grab().toImage();
    const QRect now = RectOf(m);
    // The enabled handle at the new corner is white inside.
    EXPECT_EQ(shot.pixelColor(now.right() + 1, now.bottom() + 1), QColor(Qt::white));

    View().Undo();
    m = Controls<TMyyMultimedia>(ControlClass::Multimedia).at(0);
    EXPECT_EQ(m->Object()->I16(media_rec::kWidth), 160);
    EXPECT_EQ(m->Object()->I16(media_rec::kHeight), 60);
    EXPECT_EQ(RectOf(m).size(), QSize(160, 90));

    // A plain button's handles are drawn disabled and take no drag: the press
    // goes on to the text.
    auto* button = Controls<TMyyButton>(ControlClass::Button).at(0);
    r = RectOf(button);
    const QSize before = r.size();
    Click(r.center());
    ASSERT_EQ(View().SelectedControl(), button);
    shot = View().viewport()->grab().toImage();
    EXPECT_EQ(shot.pixelColor(r.right() + 1, r.bottom() + 1), QColor(192, 192, 192));
    Mouse(QEvent::MouseButtonPress, r.bottomRight() + QPoint(1, 1), Qt::LeftButton);
    EXPECT_EQ(View().ControlGesture(), nullptr);
    Mouse(QEvent::MouseMove, r.bottomRight() + QPoint(41, 21), Qt::LeftButton);
    Mouse(QEvent::MouseButtonRelease, r.bottomRight() + QPoint(41, 21), Qt::NoButton);
    EXPECT_EQ(RectOf(Controls<TMyyButton>(ControlClass::Button).at(0)).size(), before);

    // Escape lets go of the selection; preview shows no handles.
    Click(RectOf(Controls<TMyyButton>(ControlClass::Button).at(0)).center());
    Key(Qt::Key_Escape);
    EXPECT_EQ(View().SelectedControl(), nullptr);
    Click(RectOf(Controls<TMyyMultimedia>(ControlClass::Multimedia).at(0)).center());
    View().SetReadOnly(true);
    EXPECT_EQ(View().SelectedControl(), nullptr);
}

TEST_F(ControlsUi, TheStandardControlInsideACustomObjectIsUsedInPreview) {
    THQVset& set = window->Set();
    THQVoggetto* checkType = set.AddNewObject(custom);
    checkType->SetState(6);
    THQVoggetto* editType = set.AddNewObject(custom);
    editType->SetState(3);
    for (THQVoggetto* t : {checkType, editType}) {
        auto o = NewControlObject(set, multiMedia, media_rec::kCustom);
        o->SetI32(media_rec::kFile, t->Id());
        ASSERT_TRUE(View().InsertControl(std::move(o)));
    }
    View().SetReadOnly(true);
    QApplication::processEvents();
    auto customs = Controls<TMyyMultimedia>(ControlClass::Multimedia);
    ASSERT_EQ(customs.size(), 2u);
    EXPECT_EQ(RectOf(customs[0]).size(), QSize(13, 13));
    Click(RectOf(customs[0]).center());
    EXPECT_EQ(customs[0]->ValueText(), "on");
    Click(RectOf(customs[1]).center());
    Type("ab");
    EXPECT_EQ(customs[1]->ValueText(), "ab");
    // Tab goes from one to the other as between form controls.
    Key(Qt::Key_Tab);
    EXPECT_EQ(View().FocusedControl(), customs[0]);
}

TEST_F(ControlsUi, ThePropertyWindowEditsTheWrappersHtml) {
    THQVset& set = window->Set();
    TFPropControllo p(set, *store);
    auto wrapped = [](const std::string& lead, const std::string& text) {
        Bytes w(4, 0);
        w[0] = uint8_t(lead.size());
        w.insert(w.end(), lead.begin(), lead.end());
        w.insert(w.end(), text.begin(), text.end());
        return w;
    };
    // An edit field whose wrapper starts with counted bytes of its own.
    auto edit = NewControlObject(set, inputStat, form_rec::kEdit);
    edit->SetWrapper(wrapped("a.htm", "size=3"));
    p.Load(*edit);
    EXPECT_TRUE(p.html->isVisibleTo(&p));
    EXPECT_EQ(p.html->toPlainText(), "size=3");
    p.html->setPlainText("class=\"a\"\nid=b");
    p.Apply(*edit);
    ASSERT_NE(edit->Wrapper(), nullptr);
    EXPECT_EQ(*edit->Wrapper(), wrapped("a.htm", "class=\"a\"\r\nid=b"));
    // Emptied, the counted bytes stay; without them the wrapper goes.
    p.html->clear();
    p.Apply(*edit);
    EXPECT_EQ(*edit->Wrapper(), wrapped("a.htm", ""));
    auto button = NewControlObject(set, bottoneCGI, button_rec::kSubmit);
    button->SetWrapper(wrapped("", "onclick=x()"));
    p.Load(*button);
    p.html->clear();
    p.Apply(*button);
    EXPECT_EQ(button->Wrapper(), nullptr);

    // A raw HTML marker shows its HTML there, not as text; a window confirmed
    // without editing it leaves the bytes as they were, lone line feeds too.
    auto raw = NewControlObject(set, shortObj, 11);
    raw->SetWrapper(wrapped("", "<b>x</b>\n<i>y</i>"));
    p.Load(*raw);
    EXPECT_FALSE(p.text->isVisibleTo(&p));
    EXPECT_EQ(p.html->toPlainText(), "<b>x</b>\n<i>y</i>");
    p.Apply(*raw);
    EXPECT_EQ(*raw->Wrapper(), wrapped("", "<b>x</b>\n<i>y</i>"));

    // A floating frame's scrolling, margins, border colour and whether the
    // HTML goes into its tag.
    auto frame = NewControlObject(set, inputStat, form_rec::kFloating);
    p.Load(*frame);
    ASSERT_TRUE(p.scrolling->isVisibleTo(&p));
    EXPECT_EQ(p.scrolling->currentText(), "yes");
    EXPECT_TRUE(p.appendHtml->isChecked());
    p.scrolling->setCurrentIndex(0);
    p.marginHeight->setValue(4);
    p.marginWidth->setValue(6);
    p.borderColour->SetColour(0x0000FF);
    p.appendHtml->setChecked(false);
    p.Apply(*frame);
    EXPECT_EQ(frame->U8(form_rec::kScrolling), 0);
    EXPECT_EQ(frame->U8(form_rec::kMarginHeight), 4);
    EXPECT_EQ(frame->U8(form_rec::kMarginWidth), 6);
    EXPECT_EQ(frame->I32(form_rec::kMarginColour), 0x0000FF);
    EXPECT_EQ(frame->U8(form_rec::kAppendWrapper), 1);
    p.Load(*edit);
    EXPECT_FALSE(p.scrolling->isVisibleTo(&p));
}

TEST_F(ControlsUi, AButtonsLinkIsChosenInTheLinkWindowAndFollowedInPreview) {
    window->Controls().Insert(bottoneCGI, button_rec::kSubmit, false);
    auto* button = Controls<TMyyButton>(ControlClass::Button).at(0);
    EXPECT_EQ(button->Link(), -1);
    // The property window's "Scegli..." opens the link window, where page
    // "Uno" is chosen; then the window is confirmed.
    QString shownBefore, shownAfter;
    bool noneEnabled = false;
    window->Controls().execWindow = [&](QDialog& d) {
        if (auto* l = dynamic_cast<TFCollega*>(&d)) {
            l->ShowTab(TFCollega::ThisPage);
            for (int i = 0; i < l->pages->count(); ++i)
                if (l->pages->item(i)->data(Qt::UserRole).toInt() == MakeId(testoHtml, 1)) l->pages->setCurrentRow(i);
            return int(QDialog::Accepted);
        }
        auto* p = dynamic_cast<TFPropControllo*>(&d);
        if (!p) return int(QDialog::Rejected);
        EXPECT_TRUE(p->linkText->isVisibleTo(p));
        shownBefore = p->linkText->text();
        p->chooseLink->click();
        shownAfter = p->linkText->text();
        noneEnabled = p->noLink->isEnabled();
        return int(QDialog::Accepted);
    };
    // The button just inserted is the current control; a double click asks for its window.
    emit View().ControlPropertiesRequested();
    EXPECT_EQ(shownBefore, "(nessuno)");
    EXPECT_NE(shownAfter, "(nessuno)");
    EXPECT_FALSE(shownAfter.isEmpty());
    EXPECT_TRUE(noneEnabled);
    button = Controls<TMyyButton>(ControlClass::Button).at(0);
    ASSERT_NE(button->Link(), -1);
    EXPECT_EQ(View().Model().Resolve(button->Link()), window->Set().Page(1));

    // "Nessuno" takes the link away again.
    window->Controls().execWindow = [](QDialog& d) {
        if (auto* p = dynamic_cast<TFPropControllo*>(&d)) p->noLink->click();
        return int(QDialog::Accepted);
    };
    emit View().ControlPropertiesRequested();
    EXPECT_EQ(Controls<TMyyButton>(ControlClass::Button).at(0)->Link(), -1);
    View().Undo();
    ASSERT_NE(Controls<TMyyButton>(ControlClass::Button).at(0)->Link(), -1);

    // In preview a click on the button shows the page it leads to.
    View().SetReadOnly(true);
    QApplication::processEvents();
    button = Controls<TMyyButton>(ControlClass::Button).at(0);
    // Over the button the cursor tells that a click follows a link.
    Mouse(QEvent::MouseMove, RectOf(button).center(), Qt::NoButton);
    EXPECT_EQ(View().viewport()->cursor().shape(), Qt::PointingHandCursor);
    Click(RectOf(button).center());
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    EXPECT_EQ(View().PageNumber(), 1);
}

TEST_F(ControlsUi, ControlsInATablesCellsAreUsedAndSelectedLikeAnyOther) {
    const QString html = dir.filePath("tabella.html");
    {
        QFile f(html);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<html><body><form><table border=1><tr><td><input type=checkbox name=a value=1></td>"
                "<td><input type=text name=t size=10></td></tr></table></form></body></html>");
    }
    THQVset& set = window->Set();
    THQVfromHtml conv{&set};
    const int32_t page = conv.ImportFiles({html.toStdString()}, 1);
    ASSERT_GE(page, 0);
    window->ShowPage(page);
    QApplication::processEvents();
    auto checks = Controls<TMyyCheckedControl>(ControlClass::CheckBox);
    auto edits = Controls<TMyyEdit>(ControlClass::Edit);
    ASSERT_EQ(checks.size(), 1u);
    ASSERT_EQ(edits.size(), 1u);
    // Neither stands in the page's own text: the view finds them in their cells.
    EXPECT_TRUE(RectOf(checks[0]).isNull());
    const QRect cr = View().ObjectRect(*checks[0]);
    const QRect er = View().ObjectRect(*edits[0]);
    ASSERT_FALSE(cr.isNull());
    ASSERT_FALSE(er.isNull());
    EXPECT_LT(cr.right(), er.left());

    // Editing: a click selects the control in its cell.
    Click(cr.center());
    EXPECT_EQ(View().SelectedControl(), checks[0]);
    Click(er.center());
    EXPECT_EQ(View().SelectedControl(), edits[0]);

    // Preview: the check box is clicked on, the field takes what is typed.
    View().SetReadOnly(true);
    QApplication::processEvents();
    Click(View().ObjectRect(*checks[0]).center());
    EXPECT_TRUE(checks[0]->Checked);
    Click(View().ObjectRect(*edits[0]).center());
    EXPECT_EQ(View().FocusedControl(), edits[0]);
    Type("ciao");
    EXPECT_EQ(edits[0]->ValueText(), "ciao");
}

TEST_F(ControlsUi, ThePropertyWindowGivesAListItsVisibleRowsAndAnEditItsWidth) {
    THQVset& set = window->Set();
    TFPropControllo p(set, *store);
    struct Case {
        uint8_t subtype;
        bool widthShown, rowsShown, formatShown;
    };
    const Case cases[] = {{form_rec::kEdit, true, false, false},
                          {form_rec::kList, false, true, true},
                          {form_rec::kCombo, false, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.subtype));
        auto o = NewControlObject(set, inputStat, c.subtype);
        p.Load(*o);
        EXPECT_EQ(p.widthChars->isVisibleTo(&p), c.widthShown);
        EXPECT_EQ(p.visibleRows->isVisibleTo(&p), c.rowsShown);
        EXPECT_EQ(p.itemsFormat->isVisibleTo(&p), c.formatShown);
        p.widthChars->setValue(30);
        p.visibleRows->setValue(6);
        p.Apply(*o);
        EXPECT_EQ(o->U8(form_rec::kWidthChars), c.widthShown ? 30 : c.rowsShown ? 6 : 20);
    }
}

TEST_F(ControlsUi, ThePropertyWindowMakesASoundAVideoByChoiceOrByItsFile) {
    THQVset& set = window->Set();
    TFPropControllo p(set, *store);
    auto media = NewControlObject(set, multiMedia, 1);
    p.Load(*media);
    ASSERT_TRUE(p.mediaKind->isVisibleTo(&p));
    EXPECT_EQ(p.mediaKind->currentText(), "suono");
    EXPECT_FALSE(p.width->isVisibleTo(&p));
    // Chosen as a video, it shows and stores its size.
    p.mediaKind->setCurrentIndex(1);
    EXPECT_TRUE(p.width->isVisibleTo(&p));
    p.width->setValue(320);
    p.Apply(*media);
    EXPECT_EQ(media->State(), 3);
    EXPECT_EQ(media->I16(media_rec::kWidth), 320);
    // A video of the second subtype keeps it while it stays a video.
    media->SetState(4);
    p.Load(*media);
    EXPECT_EQ(p.mediaKind->currentText(), "video");
    p.Apply(*media);
    EXPECT_EQ(media->State(), 4);

    // A file taken from disk tells which it is by its name.
    struct Case {
        const char* file;
        const char* kind;
    };
    for (const Case c : {Case{"film.AVI", "video"}, Case{"canto.mp3", "suono"}, Case{"dati.bin", "suono"}}) {
        SCOPED_TRACE(c.file);
        auto o = NewControlObject(set, multiMedia, 1);
        p.Load(*o);
        const QString path = dir.filePath(c.file);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("xx");
        f.close();
        p.askMediaFile = [&] { return path; };
        p.findChild<QPushButton*>("bdafile")->click();
        EXPECT_EQ(p.mediaKind->currentText(), c.kind);
    }
    // Embedded programs and custom objects have no such choice.
    auto embed = NewControlObject(set, multiMedia, 5);
    p.Load(*embed);
    EXPECT_FALSE(p.mediaKind->isVisibleTo(&p));
    p.Apply(*embed);
    EXPECT_EQ(embed->State(), 5);
}

TEST_F(ControlsUi, ASelectedControlIsCutFromItsMenuAndTakenByDelete) {
    THQVset& set = window->Set();
    ASSERT_TRUE(View().InsertControl(NewControlObject(set, inputStat, form_rec::kEdit)));
    ASSERT_TRUE(View().InsertControl(NewControlObject(set, bottoneCGI, button_rec::kSubmit)));
    auto* edit = Controls<TMyyEdit>(ControlClass::Edit).at(0);
    auto* button = Controls<TMyyButton>(ControlClass::Button).at(0);
    const int before = View().Box()->Paragraph(0).Length();

    // The control's menu offers cut and copy for the control itself.
    bool cutEnabled = false;
    QTimer::singleShot(0, [&] {
        cutEnabled = window->Action("EditCut")->isEnabled();
        if (QWidget* menu = QApplication::activePopupWidget()) menu->close();
    });
    QWidget* vp = View().viewport();
    const QPoint at = View().ObjectRect(*edit).center();
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), vp->mapToGlobal(QPointF(at)), Qt::RightButton,
                      Qt::RightButton, {});
    QApplication::sendEvent(vp, &press);
    QApplication::processEvents();
    EXPECT_TRUE(cutEnabled);
    window->Action("EditCut")->trigger();
    QApplication::processEvents();
    EXPECT_EQ(View().Box()->Paragraph(0).Length(), before - 1);
    EXPECT_TRUE(View().ObjectRect(*button).isValid());

    // A click selects the button (the caret goes after it); Delete takes the
    // button and nothing else.
    const QRect br = View().ObjectRect(*button);
    Click(QPoint(br.right() - 2, br.center().y()));
    ASSERT_EQ(View().SelectedControl(), button);
    Key(Qt::Key_Delete);
    EXPECT_EQ(View().Box()->Paragraph(0).Length(), before - 2);
    EXPECT_TRUE(View().ObjectRect(*button).isNull());
    EXPECT_EQ(View().SelectedControl(), nullptr);
}

TEST_F(ControlsUi, HostileRecordsArePaintedInEditingAndPreview) {
    THQVset& set = window->Set();
    auto memo = NewControlObject(set, inputStat, form_rec::kTextBox);
    memo->SetU8(form_rec::kColumns, 255);
    memo->SetU8(form_rec::kRows, 3);
    memo->SetU8(form_rec::kShowInitial, 1);
    memo->SetContent(Bytes(100000, 'x'));
    auto list = NewControlObject(set, inputStat, form_rec::kList);
    std::string items;
    for (int i = 0; i < 5000; ++i) items += "v\r\n";
    list->SetContent(testing::Content(items + "solo"));
    auto video = NewControlObject(set, multiMedia, 3);
    video->SetU8(media_rec::kCyclic, 0);
    video->SetI16(media_rec::kWidth, -32768);
    video->SetI32(media_rec::kAltPicture, 0x00FFFFFF);
    auto button = NewControlObject(set, bottoneCGI, 2);
    button->SetI32(button_rec::kPicture, 123456);
    auto db = NewControlObject(set, dbloc, 7);
    db->SetU8(media_rec::kDbType, 18);
    db->SetI32(media_rec::kDbPicture, -123);
    for (auto* o : {&memo, &list, &video, &button, &db}) ASSERT_TRUE(View().InsertControl(std::move(*o)));
    for (bool preview : {false, true}) {
        SCOPED_TRACE(preview);
        View().SetReadOnly(preview);
        QApplication::processEvents();
        const QImage shot = View().viewport()->grab().toImage();
        ASSERT_FALSE(shot.isNull());
        // Every control is drawn: its place holds something besides the page.
        const QColor page = shot.pixelColor(shot.width() - 5, shot.height() - 5);
        int drawn = 0, shown = 0;
        for (auto& placed : View().Page()->Controls()) {
            const QRect r = View().ObjectRect(*placed).intersected(shot.rect());
            if (r.isEmpty()) continue;
            ++shown;
            bool differs = false;
            for (int y = r.top(); y <= r.bottom() && !differs; ++y)
                for (int x = r.left(); x <= r.right() && !differs; ++x) differs = shot.pixelColor(x, y) != page;
            drawn += differs ? 1 : 0;
        }
        EXPECT_EQ(shown, 5);
        EXPECT_EQ(drawn, shown);
    }
    // The text box scrolls through its text in preview without trouble.
    auto* m = Controls<TMyyMemo>(ControlClass::Memo).at(0);
    Click(RectOf(m).topLeft() + QPoint(10, 10));
    Key(Qt::Key_End, {}, Qt::ControlModifier);
    Type("y");
    EXPECT_EQ(m->ValueText().size(), 100001u);
}

TEST_F(ControlsUi, AControlDraggedWithTheMouseMovesInTheText) {
    THQVset& set = window->Set();
    ASSERT_TRUE(View().InsertControl(NewControlObject(set, inputStat, form_rec::kEdit)));
    ASSERT_TRUE(View().InsertControl(NewControlObject(set, bottoneCGI, button_rec::kSubmit)));
    // Where the page's text holds the control of a class (-1: nowhere); a
    // moved object is a control of its own.
    auto charOf = [&](ControlClass cls) {
        for (auto* c : Controls<TMyyControl>(cls)) {
            THQVbox* box = nullptr;
            int32_t paragraph = 0, ch = -1;
            if (View().Page()->FindControl(c, box, paragraph, ch)) return ch;
        }
        return -1;
    };
    const int32_t editAt = charOf(ControlClass::Edit), buttonAt = charOf(ControlClass::Button);
    ASSERT_GE(editAt, 0);
    ASSERT_LT(editAt, buttonAt);
    const int length = View().Box()->Paragraph(0).Length();

    // A click selects it and leaves it where it is; the caret goes beside it
    // on the side clicked.
    auto* edit = Controls<TMyyEdit>(ControlClass::Edit).at(0);
    const QRect er = View().ObjectRect(*edit);
    Click(QPoint(er.right() - 2, er.center().y()));
    EXPECT_EQ(View().SelectedControl(), edit);
    EXPECT_EQ(charOf(ControlClass::Edit), editAt);
    EXPECT_EQ(View().Box()->caret.charIndex, editAt + 1);
    Click(QPoint(er.left() + 2, er.center().y()));
    EXPECT_EQ(View().Box()->caret.charIndex, editAt);

    // Dragged past the button, it stands after it; nothing is lost.
    const QRect br = View().ObjectRect(*Controls<TMyyButton>(ControlClass::Button).at(0));
    const QPoint to(br.right() + 3, br.center().y());
    Mouse(QEvent::MouseButtonPress, er.center(), Qt::LeftButton);
    Mouse(QEvent::MouseMove, er.center() + QPoint(10, 4), Qt::LeftButton);
    Mouse(QEvent::MouseMove, to, Qt::LeftButton);
    Mouse(QEvent::MouseButtonRelease, to, Qt::NoButton);
    EXPECT_GT(charOf(ControlClass::Edit), charOf(ControlClass::Button));
    EXPECT_EQ(View().Box()->Paragraph(0).Length(), length);
    EXPECT_TRUE(View().Modified());
    // As any dragged selection: the insertion, then the deletion, are undone.
    View().Undo();
    View().Undo();
    EXPECT_EQ(charOf(ControlClass::Edit), editAt);
    EXPECT_EQ(charOf(ControlClass::Button), buttonAt);
}

}  // namespace
}  // namespace ovik::ui
