#include "sim/render/SymbolTable.h"

#include <algorithm>
#include <array>
#include <utility>

namespace sipo::render {

namespace {

struct Entry {
    std::string_view name;
    char32_t codepoint;
};

// Sorted by name; the comment names the Material glyph.
constexpr std::array table{
    Entry{"airplane", 0xE539},                           // flight
    Entry{"antenna.radiowaves.left.and.right", 0xEBBA},  // cell_tower
    Entry{"arrow.clockwise", 0xE5D5},                    // refresh
    Entry{"battery.100percent", 0xE1A4},                 // battery_full
    Entry{"battery.75percent", 0xEBD4},                  // battery_5_bar
    Entry{"bell.fill", 0xE7F4},                          // notifications
    Entry{"bluetooth", 0xE1A7},                          // bluetooth
    Entry{"bolt.fill", 0xEA0B},                          // bolt
    Entry{"bookmark.fill", 0xE866},                      // bookmark
    Entry{"calendar", 0xE935},                           // calendar_today
    Entry{"camera.aperture", 0xE3AF},                    // camera
    Entry{"cart.fill", 0xE8CC},                          // shopping_cart
    Entry{"checkmark", 0xE5CA},                          // check
    Entry{"checkmark.circle.fill", 0xE86C},              // check_circle
    Entry{"chevron.left", 0xE5CB},                       // chevron_left
    Entry{"chevron.right", 0xE5CC},                      // chevron_right
    Entry{"chevron.right.2", 0xEAC9},                    // keyboard_double_arrow_right
    Entry{"chevron.up.chevron.down", 0xE5D7},            // unfold_more
    Entry{"clock", 0xE8B5},                              // schedule
    Entry{"cloud.fill", 0xE2BD},                         // cloud
    Entry{"cloud.sun.fill", 0xE42D},                     // wb_cloudy
    Entry{"command", 0xEAE7},                            // keyboard_command_key
    Entry{"control", 0xEAE6},                            // keyboard_control_key
    Entry{"cpu", 0xE322},                                // memory
    Entry{"creditcard.fill", 0xE870},                    // credit_card
    Entry{"cursorarrow", 0xF1E2},                        // north_west
    Entry{"display", 0xE30C},                            // desktop_windows
    Entry{"doc.text", 0xE873},                           // description
    Entry{"drop.fill", 0xE798},                          // water_drop
    Entry{"exclamationmark.triangle.fill", 0xE002},      // warning
    Entry{"externaldrive.fill", 0xE1DB},                 // storage
    Entry{"eye.fill", 0xE8F4},                           // visibility
    Entry{"flag.fill", 0xE153},                          // flag
    Entry{"folder.fill", 0xE2C7},                        // folder
    Entry{"gamecontroller.fill", 0xEA28},                // sports_esports
    Entry{"gearshape", 0xE8B8},                          // settings
    Entry{"globe", 0xE80B},                              // public
    Entry{"hammer.fill", 0xF10B},                        // handyman
    Entry{"hand.raised.fill", 0xE764},                   // back_hand
    Entry{"headphones", 0xF01F},                         // headphones
    Entry{"heart.fill", 0xE87D},                         // favorite
    Entry{"house.fill", 0xE88A},                         // home
    Entry{"info.circle", 0xE88E},                        // info
    Entry{"key.fill", 0xE73C},                           // key
    Entry{"keyboard", 0xE312},                           // keyboard
    Entry{"leaf.fill", 0xEA35},                          // eco
    Entry{"link", 0xE157},                               // link
    Entry{"location.fill", 0xE55D},                      // navigation
    Entry{"lock.fill", 0xE897},                          // lock
    Entry{"magnifyingglass", 0xE8B6},                    // search
    Entry{"memorychip", 0xE30D},                         // developer_board
    Entry{"mic.fill", 0xE029},                           // mic
    Entry{"minus", 0xE15B},                              // remove
    Entry{"moon.fill", 0xE51C},                          // dark_mode
    Entry{"music.note", 0xE405},                         // music_note
    Entry{"option", 0xEAE8},                             // keyboard_option_key
    Entry{"paintbrush.fill", 0xE3AE},                    // brush
    Entry{"paperclip", 0xE226},                          // attach_file
    Entry{"paperplane.fill", 0xE163},                    // send
    Entry{"pencil", 0xE3C9},                             // edit
    Entry{"person.crop.circle", 0xE853},                 // account_circle
    Entry{"plus", 0xE145},                               // add
    Entry{"printer.fill", 0xE8AD},                       // print
    Entry{"questionmark.circle", 0xE8FD},                // help_outline
    Entry{"scissors", 0xE14E},                           // content_cut
    Entry{"shield.fill", 0xE9E0},                        // shield
    Entry{"speaker.wave.2.fill", 0xE050},                // volume_up
    Entry{"square.and.arrow.up", 0xE6B8},                // ios_share
    Entry{"star.fill", 0xE838},                          // star
    Entry{"sun.max.fill", 0xE518},                       // light_mode
    Entry{"switch.2", 0xE9F6},                           // toggle_on
    Entry{"tag.fill", 0xE54E},                           // local_offer
    Entry{"thermometer", 0xE1FF},                        // device_thermostat
    Entry{"timer", 0xE425},                              // timer
    Entry{"trash", 0xE872},                              // delete
    Entry{"umbrella.fill", 0xF1AD},                      // umbrella
    Entry{"video.fill", 0xE04B},                         // videocam
    Entry{"wifi", 0xE63E},                               // wifi
    Entry{"wrench.fill", 0xE869},                        // build
    Entry{"xmark", 0xE5CD},                              // close
};

constexpr bool sorted() {
    for (std::size_t i = 1; i < table.size(); ++i) {
        if (!(table[i - 1].name < table[i].name))
            return false;
    }
    return true;
}
static_assert(sorted(), "the symbol table must stay sorted by name");

}  // namespace

std::optional<char32_t> materialIconForSymbol(std::string_view name) {
    auto it = std::lower_bound(table.begin(), table.end(), name,
                               [](const Entry& e, std::string_view n) { return e.name < n; });
    if (it == table.end() || it->name != name)
        return std::nullopt;
    return it->codepoint;
}

std::vector<std::string_view> symbolNames() {
    std::vector<std::string_view> names;
    for (const auto& e : table)
        names.push_back(e.name);
    return names;
}

}  // namespace sipo::render
