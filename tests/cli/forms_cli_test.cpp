// ovikc layout and form elements, buttons, multimedia and markers: each object
// listed with its control, subtype and size.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "document/hqv_set.h"
#include "page/placed_controls.h"
#include "platform/control_metrics.h"
#include "platform/messages.h"
#include "support/hqv_builder.h"
#include "support/page_text.h"
#include "support/run_tool.h"

namespace ovik {
namespace {

using platform::FixedControlMetrics;
using testing::RunOvikc;

TEST(OvikcLayout, ListsFormControlsWithTheirSizes) {
    testing::TempDir dir;
    const auto hqv = dir / "f.hqv";
    {
        platform::RecordingMessages msgs;
        THQVset set(msgs);
        set.NewHypertext();
        THQVoggetto* page = set.AddNewObject(testoHtml);
        std::string text = "<Z S0 >";
        auto add = [&](uint8_t kind, uint8_t subtype) {
            auto o = NewControlObject(set, kind, subtype);
            THQVoggetto* r = THQVoggetto::Register(o, -1);
            text += testing::Tag(r->Id());
            return r;
        };
        add(inizioForm, 1);
        add(inputStat, 1)->SetU8(form_rec::kWidthChars, 20);
        add(bottoneCGI, 3)->SetStr(button_rec::kCaption, button_rec::kCaptionLen, "Annulla");
        add(multiMedia, 1);
        add(shortObj, 27);
        page->SetContent(testing::Content(text));
        ASSERT_TRUE(set.SaveHypertext(hqv));
    }
    auto r = RunOvikc({"layout", hqv.string(), "--page", "0", "--width", "2000", "--json"});
    ASSERT_EQ(r.status, 0) << r.err;
    const nlohmann::json objects = nlohmann::json::parse(r.out)["objects"];
    struct Row {
        const char* control;
        int subtype, width, height;
    };
    // Form elements and buttons stand 2 pixels higher in a line than they are.
    const Row rows[] = {{"TMyyInizioForm", 1, 18, 18},
                        {"TMyyEdit", 1, 20 * FixedControlMetrics::kCharWidth, FixedControlMetrics::kEditHeight + 2},
                        {"TMyyButton", 3, 9 * FixedControlMetrics::kCharWidth, FixedControlMetrics::kEditHeight + 2},
                        {"TMyyMultimedia", 1, 18, 18},
                        {"TMyyBelPanel", 27, 90, 18}};
    ASSERT_EQ(objects.size(), std::size(rows)) << r.out;
    for (size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(objects[i]["control"], rows[i].control);
        EXPECT_EQ(objects[i]["subtype"], rows[i].subtype);
        EXPECT_EQ(objects[i]["width"], rows[i].width);
        EXPECT_EQ(objects[i]["height"], rows[i].height);
    }
    r = RunOvikc({"layout", hqv.string(), "--page", "0", "--width", "2000"});
    EXPECT_NE(r.out.find(" 140x23\tTMyyEdit subtype 1\n"), std::string::npos) << r.out;
}

TEST(OvikcLayout, ListsTheControlsInATablesCellsWithTheirCell) {
    testing::TempDir dir;
    const auto html = dir / "t.html";
    const std::string page =
        "<html><body><form><table border=1><tr><td>Nome</td><td><input type=text name=t size=10></td></tr>"
        "<tr><td><input type=checkbox name=a value=1></td><td></td></tr></table><input type=submit></form>"
        "</body></html>";
    testing::WriteFileBytes(html, Bytes(page.begin(), page.end()));
    const auto hqv = dir / "t.hqv";
    auto r = RunOvikc({"import", "--format", "html", html.string(), "-o", hqv.string(), "--quiet"});
    ASSERT_EQ(r.status, 0) << r.err;
    r = RunOvikc({"layout", hqv.string(), "--page", "0", "--width", "600", "--json"});
    ASSERT_EQ(r.status, 0) << r.err;
    const nlohmann::json out = nlohmann::json::parse(r.out);
    const nlohmann::json& objects = out["objects"];
    // Text order: the form start, the table, the controls of its cells row by
    // row, then the button after the table.
    const char* order[] = {"TMyyInizioForm", nullptr, "TMyyEdit", "TMyyCheckBox", "TMyyButton"};
    ASSERT_EQ(objects.size(), std::size(order)) << r.out;
    for (size_t i = 0; i < std::size(order); ++i)
        if (order[i]) EXPECT_EQ(objects[i]["control"], order[i]) << i;
    const nlohmann::json& table = objects[1];
    struct Expect {
        size_t object;
        int row, col;
    };
    for (const Expect e : {Expect{2, 0, 1}, Expect{3, 1, 0}}) {
        SCOPED_TRACE(e.object);
        const nlohmann::json& o = objects[e.object];
        EXPECT_EQ(o["row"], e.row);
        EXPECT_EQ(o["col"], e.col);
        // Page coordinates: inside its cell, the cell inside the table.
        const nlohmann::json& cells = out["tables"][0]["cells"];
        const nlohmann::json* cell = nullptr;
        for (const auto& c : cells)
            if (c["row"] == e.row && c["col"] == e.col) cell = &c;
        ASSERT_NE(cell, nullptr);
        const int cellX = table["x"].get<int>() + (*cell)["x"].get<int>();
        const int cellY = table["y"].get<int>() + (*cell)["y"].get<int>();
        EXPECT_GE(o["x"].get<int>(), cellX);
        EXPECT_GE(o["y"].get<int>(), cellY);
        EXPECT_LE(o["x"].get<int>() + o["width"].get<int>(), cellX + (*cell)["width"].get<int>());
        EXPECT_LE(o["y"].get<int>() + o["height"].get<int>(), cellY + (*cell)["height"].get<int>());
    }
    EXPECT_FALSE(objects[4].contains("row"));
}

}  // namespace
}  // namespace ovik
