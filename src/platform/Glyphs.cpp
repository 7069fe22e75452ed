#include "Glyphs.h"
#include "Themes.h"

#include <QCoreApplication>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHash>
#include <QIconEngine>
#include <QPainter>
#include <QPalette>
#include <QPointer>

#include <algorithm>

static void initFontResource()
{
    Q_INIT_RESOURCE(platform_fonts);
}

namespace Glyphs {

namespace {

struct NamedGlyph
{
    const char *name;
    char32_t code;
};

// Font Awesome 4.7 names and code points, sorted by name.
const NamedGlyph kGlyphs[] = {
    {"500px", 0xf26e},
    {"address-book", 0xf2b9},
    {"address-book-o", 0xf2ba},
    {"address-card", 0xf2bb},
    {"address-card-o", 0xf2bc},
    {"adjust", 0xf042},
    {"adn", 0xf170},
    {"align-center", 0xf037},
    {"align-justify", 0xf039},
    {"align-left", 0xf036},
    {"align-right", 0xf038},
    {"amazon", 0xf270},
    {"ambulance", 0xf0f9},
    {"american-sign-language-interpreting", 0xf2a3},
    {"anchor", 0xf13d},
    {"android", 0xf17b},
    {"angellist", 0xf209},
    {"angle-double-down", 0xf103},
    {"angle-double-left", 0xf100},
    {"angle-double-right", 0xf101},
    {"angle-double-up", 0xf102},
    {"angle-down", 0xf107},
    {"angle-left", 0xf104},
    {"angle-right", 0xf105},
    {"angle-up", 0xf106},
    {"apple", 0xf179},
    {"archive", 0xf187},
    {"area-chart", 0xf1fe},
    {"arrow-circle-down", 0xf0ab},
    {"arrow-circle-left", 0xf0a8},
    {"arrow-circle-o-down", 0xf01a},
    {"arrow-circle-o-left", 0xf190},
    {"arrow-circle-o-right", 0xf18e},
    {"arrow-circle-o-up", 0xf01b},
    {"arrow-circle-right", 0xf0a9},
    {"arrow-circle-up", 0xf0aa},
    {"arrow-down", 0xf063},
    {"arrow-left", 0xf060},
    {"arrow-right", 0xf061},
    {"arrow-up", 0xf062},
    {"arrows", 0xf047},
    {"arrows-alt", 0xf0b2},
    {"arrows-h", 0xf07e},
    {"arrows-v", 0xf07d},
    {"asl-interpreting", 0xf2a3},
    {"assistive-listening-systems", 0xf2a2},
    {"asterisk", 0xf069},
    {"at", 0xf1fa},
    {"audio-description", 0xf29e},
    {"automobile", 0xf1b9},
    {"backward", 0xf04a},
    {"balance-scale", 0xf24e},
    {"ban", 0xf05e},
    {"bandcamp", 0xf2d5},
    {"bank", 0xf19c},
    {"bar-chart", 0xf080},
    {"bar-chart-o", 0xf080},
    {"barcode", 0xf02a},
    {"bars", 0xf0c9},
    {"bath", 0xf2cd},
    {"bathtub", 0xf2cd},
    {"battery", 0xf240},
    {"battery-0", 0xf244},
    {"battery-1", 0xf243},
    {"battery-2", 0xf242},
    {"battery-3", 0xf241},
    {"battery-4", 0xf240},
    {"battery-empty", 0xf244},
    {"battery-full", 0xf240},
    {"battery-half", 0xf242},
    {"battery-quarter", 0xf243},
    {"battery-three-quarters", 0xf241},
    {"bed", 0xf236},
    {"beer", 0xf0fc},
    {"behance", 0xf1b4},
    {"behance-square", 0xf1b5},
    {"bell", 0xf0f3},
    {"bell-o", 0xf0a2},
    {"bell-slash", 0xf1f6},
    {"bell-slash-o", 0xf1f7},
    {"bicycle", 0xf206},
    {"binoculars", 0xf1e5},
    {"birthday-cake", 0xf1fd},
    {"bitbucket", 0xf171},
    {"bitbucket-square", 0xf172},
    {"bitcoin", 0xf15a},
    {"black-tie", 0xf27e},
    {"blind", 0xf29d},
    {"bluetooth", 0xf293},
    {"bluetooth-b", 0xf294},
    {"bold", 0xf032},
    {"bolt", 0xf0e7},
    {"bomb", 0xf1e2},
    {"book", 0xf02d},
    {"bookmark", 0xf02e},
    {"bookmark-o", 0xf097},
    {"braille", 0xf2a1},
    {"briefcase", 0xf0b1},
    {"btc", 0xf15a},
    {"bug", 0xf188},
    {"building", 0xf1ad},
    {"building-o", 0xf0f7},
    {"bullhorn", 0xf0a1},
    {"bullseye", 0xf140},
    {"bus", 0xf207},
    {"buysellads", 0xf20d},
    {"cab", 0xf1ba},
    {"calculator", 0xf1ec},
    {"calendar", 0xf073},
    {"calendar-check-o", 0xf274},
    {"calendar-minus-o", 0xf272},
    {"calendar-o", 0xf133},
    {"calendar-plus-o", 0xf271},
    {"calendar-times-o", 0xf273},
    {"camera", 0xf030},
    {"camera-retro", 0xf083},
    {"car", 0xf1b9},
    {"caret-down", 0xf0d7},
    {"caret-left", 0xf0d9},
    {"caret-right", 0xf0da},
    {"caret-square-o-down", 0xf150},
    {"caret-square-o-left", 0xf191},
    {"caret-square-o-right", 0xf152},
    {"caret-square-o-up", 0xf151},
    {"caret-up", 0xf0d8},
    {"cart-arrow-down", 0xf218},
    {"cart-plus", 0xf217},
    {"cc", 0xf20a},
    {"cc-amex", 0xf1f3},
    {"cc-diners-club", 0xf24c},
    {"cc-discover", 0xf1f2},
    {"cc-jcb", 0xf24b},
    {"cc-mastercard", 0xf1f1},
    {"cc-paypal", 0xf1f4},
    {"cc-stripe", 0xf1f5},
    {"cc-visa", 0xf1f0},
    {"certificate", 0xf0a3},
    {"chain", 0xf0c1},
    {"chain-broken", 0xf127},
    {"check", 0xf00c},
    {"check-circle", 0xf058},
    {"check-circle-o", 0xf05d},
    {"check-square", 0xf14a},
    {"check-square-o", 0xf046},
    {"chevron-circle-down", 0xf13a},
    {"chevron-circle-left", 0xf137},
    {"chevron-circle-right", 0xf138},
    {"chevron-circle-up", 0xf139},
    {"chevron-down", 0xf078},
    {"chevron-left", 0xf053},
    {"chevron-right", 0xf054},
    {"chevron-up", 0xf077},
    {"child", 0xf1ae},
    {"chrome", 0xf268},
    {"circle", 0xf111},
    {"circle-o", 0xf10c},
    {"circle-o-notch", 0xf1ce},
    {"circle-thin", 0xf1db},
    {"clipboard", 0xf0ea},
    {"clock-o", 0xf017},
    {"clone", 0xf24d},
    {"close", 0xf00d},
    {"cloud", 0xf0c2},
    {"cloud-download", 0xf0ed},
    {"cloud-upload", 0xf0ee},
    {"cny", 0xf157},
    {"code", 0xf121},
    {"code-fork", 0xf126},
    {"codepen", 0xf1cb},
    {"codiepie", 0xf284},
    {"coffee", 0xf0f4},
    {"cog", 0xf013},
    {"cogs", 0xf085},
    {"columns", 0xf0db},
    {"comment", 0xf075},
    {"comment-o", 0xf0e5},
    {"commenting", 0xf27a},
    {"commenting-o", 0xf27b},
    {"comments", 0xf086},
    {"comments-o", 0xf0e6},
    {"compass", 0xf14e},
    {"compress", 0xf066},
    {"connectdevelop", 0xf20e},
    {"contao", 0xf26d},
    {"copy", 0xf0c5},
    {"copyright", 0xf1f9},
    {"creative-commons", 0xf25e},
    {"credit-card", 0xf09d},
    {"credit-card-alt", 0xf283},
    {"crop", 0xf125},
    {"crosshairs", 0xf05b},
    {"css3", 0xf13c},
    {"cube", 0xf1b2},
    {"cubes", 0xf1b3},
    {"cut", 0xf0c4},
    {"cutlery", 0xf0f5},
    {"dashboard", 0xf0e4},
    {"dashcube", 0xf210},
    {"database", 0xf1c0},
    {"deaf", 0xf2a4},
    {"deafness", 0xf2a4},
    {"dedent", 0xf03b},
    {"delicious", 0xf1a5},
    {"desktop", 0xf108},
    {"deviantart", 0xf1bd},
    {"diamond", 0xf219},
    {"digg", 0xf1a6},
    {"dollar", 0xf155},
    {"dot-circle-o", 0xf192},
    {"download", 0xf019},
    {"dribbble", 0xf17d},
    {"drivers-license", 0xf2c2},
    {"drivers-license-o", 0xf2c3},
    {"dropbox", 0xf16b},
    {"drupal", 0xf1a9},
    {"edge", 0xf282},
    {"edit", 0xf044},
    {"eercast", 0xf2da},
    {"eject", 0xf052},
    {"ellipsis-h", 0xf141},
    {"ellipsis-v", 0xf142},
    {"empire", 0xf1d1},
    {"envelope", 0xf0e0},
    {"envelope-o", 0xf003},
    {"envelope-open", 0xf2b6},
    {"envelope-open-o", 0xf2b7},
    {"envelope-square", 0xf199},
    {"envira", 0xf299},
    {"eraser", 0xf12d},
    {"etsy", 0xf2d7},
    {"eur", 0xf153},
    {"euro", 0xf153},
    {"exchange", 0xf0ec},
    {"exclamation", 0xf12a},
    {"exclamation-circle", 0xf06a},
    {"exclamation-triangle", 0xf071},
    {"expand", 0xf065},
    {"expeditedssl", 0xf23e},
    {"external-link", 0xf08e},
    {"external-link-square", 0xf14c},
    {"eye", 0xf06e},
    {"eye-slash", 0xf070},
    {"eyedropper", 0xf1fb},
    {"fa", 0xf2b4},
    {"facebook", 0xf09a},
    {"facebook-f", 0xf09a},
    {"facebook-official", 0xf230},
    {"facebook-square", 0xf082},
    {"fast-backward", 0xf049},
    {"fast-forward", 0xf050},
    {"fax", 0xf1ac},
    {"feed", 0xf09e},
    {"female", 0xf182},
    {"fighter-jet", 0xf0fb},
    {"file", 0xf15b},
    {"file-archive-o", 0xf1c6},
    {"file-audio-o", 0xf1c7},
    {"file-code-o", 0xf1c9},
    {"file-excel-o", 0xf1c3},
    {"file-image-o", 0xf1c5},
    {"file-movie-o", 0xf1c8},
    {"file-o", 0xf016},
    {"file-pdf-o", 0xf1c1},
    {"file-photo-o", 0xf1c5},
    {"file-picture-o", 0xf1c5},
    {"file-powerpoint-o", 0xf1c4},
    {"file-sound-o", 0xf1c7},
    {"file-text", 0xf15c},
    {"file-text-o", 0xf0f6},
    {"file-video-o", 0xf1c8},
    {"file-word-o", 0xf1c2},
    {"file-zip-o", 0xf1c6},
    {"files-o", 0xf0c5},
    {"film", 0xf008},
    {"filter", 0xf0b0},
    {"fire", 0xf06d},
    {"fire-extinguisher", 0xf134},
    {"firefox", 0xf269},
    {"first-order", 0xf2b0},
    {"flag", 0xf024},
    {"flag-checkered", 0xf11e},
    {"flag-o", 0xf11d},
    {"flash", 0xf0e7},
    {"flask", 0xf0c3},
    {"flickr", 0xf16e},
    {"floppy-o", 0xf0c7},
    {"folder", 0xf07b},
    {"folder-o", 0xf114},
    {"folder-open", 0xf07c},
    {"folder-open-o", 0xf115},
    {"font", 0xf031},
    {"font-awesome", 0xf2b4},
    {"fonticons", 0xf280},
    {"fort-awesome", 0xf286},
    {"forumbee", 0xf211},
    {"forward", 0xf04e},
    {"foursquare", 0xf180},
    {"free-code-camp", 0xf2c5},
    {"frown-o", 0xf119},
    {"futbol-o", 0xf1e3},
    {"gamepad", 0xf11b},
    {"gavel", 0xf0e3},
    {"gbp", 0xf154},
    {"ge", 0xf1d1},
    {"gear", 0xf013},
    {"gears", 0xf085},
    {"genderless", 0xf22d},
    {"get-pocket", 0xf265},
    {"gg", 0xf260},
    {"gg-circle", 0xf261},
    {"gift", 0xf06b},
    {"git", 0xf1d3},
    {"git-square", 0xf1d2},
    {"github", 0xf09b},
    {"github-alt", 0xf113},
    {"github-square", 0xf092},
    {"gitlab", 0xf296},
    {"gittip", 0xf184},
    {"glass", 0xf000},
    {"glide", 0xf2a5},
    {"glide-g", 0xf2a6},
    {"globe", 0xf0ac},
    {"google", 0xf1a0},
    {"google-plus", 0xf0d5},
    {"google-plus-circle", 0xf2b3},
    {"google-plus-official", 0xf2b3},
    {"google-plus-square", 0xf0d4},
    {"google-wallet", 0xf1ee},
    {"graduation-cap", 0xf19d},
    {"gratipay", 0xf184},
    {"grav", 0xf2d6},
    {"group", 0xf0c0},
    {"h-square", 0xf0fd},
    {"hacker-news", 0xf1d4},
    {"hand-grab-o", 0xf255},
    {"hand-lizard-o", 0xf258},
    {"hand-o-down", 0xf0a7},
    {"hand-o-left", 0xf0a5},
    {"hand-o-right", 0xf0a4},
    {"hand-o-up", 0xf0a6},
    {"hand-paper-o", 0xf256},
    {"hand-peace-o", 0xf25b},
    {"hand-pointer-o", 0xf25a},
    {"hand-rock-o", 0xf255},
    {"hand-scissors-o", 0xf257},
    {"hand-spock-o", 0xf259},
    {"hand-stop-o", 0xf256},
    {"handshake-o", 0xf2b5},
    {"hard-of-hearing", 0xf2a4},
    {"hashtag", 0xf292},
    {"hdd-o", 0xf0a0},
    {"header", 0xf1dc},
    {"headphones", 0xf025},
    {"heart", 0xf004},
    {"heart-o", 0xf08a},
    {"heartbeat", 0xf21e},
    {"history", 0xf1da},
    {"home", 0xf015},
    {"hospital-o", 0xf0f8},
    {"hotel", 0xf236},
    {"hourglass", 0xf254},
    {"hourglass-1", 0xf251},
    {"hourglass-2", 0xf252},
    {"hourglass-3", 0xf253},
    {"hourglass-end", 0xf253},
    {"hourglass-half", 0xf252},
    {"hourglass-o", 0xf250},
    {"hourglass-start", 0xf251},
    {"houzz", 0xf27c},
    {"html5", 0xf13b},
    {"i-cursor", 0xf246},
    {"id-badge", 0xf2c1},
    {"id-card", 0xf2c2},
    {"id-card-o", 0xf2c3},
    {"ils", 0xf20b},
    {"image", 0xf03e},
    {"imdb", 0xf2d8},
    {"inbox", 0xf01c},
    {"indent", 0xf03c},
    {"industry", 0xf275},
    {"info", 0xf129},
    {"info-circle", 0xf05a},
    {"inr", 0xf156},
    {"instagram", 0xf16d},
    {"institution", 0xf19c},
    {"internet-explorer", 0xf26b},
    {"intersex", 0xf224},
    {"ioxhost", 0xf208},
    {"italic", 0xf033},
    {"joomla", 0xf1aa},
    {"jpy", 0xf157},
    {"jsfiddle", 0xf1cc},
    {"key", 0xf084},
    {"keyboard-o", 0xf11c},
    {"krw", 0xf159},
    {"language", 0xf1ab},
    {"laptop", 0xf109},
    {"lastfm", 0xf202},
    {"lastfm-square", 0xf203},
    {"leaf", 0xf06c},
    {"leanpub", 0xf212},
    {"legal", 0xf0e3},
    {"lemon-o", 0xf094},
    {"level-down", 0xf149},
    {"level-up", 0xf148},
    {"life-bouy", 0xf1cd},
    {"life-buoy", 0xf1cd},
    {"life-ring", 0xf1cd},
    {"life-saver", 0xf1cd},
    {"lightbulb-o", 0xf0eb},
    {"line-chart", 0xf201},
    {"link", 0xf0c1},
    {"linkedin", 0xf0e1},
    {"linkedin-square", 0xf08c},
    {"linode", 0xf2b8},
    {"linux", 0xf17c},
    {"list", 0xf03a},
    {"list-alt", 0xf022},
    {"list-ol", 0xf0cb},
    {"list-ul", 0xf0ca},
    {"location-arrow", 0xf124},
    {"lock", 0xf023},
    {"long-arrow-down", 0xf175},
    {"long-arrow-left", 0xf177},
    {"long-arrow-right", 0xf178},
    {"long-arrow-up", 0xf176},
    {"low-vision", 0xf2a8},
    {"magic", 0xf0d0},
    {"magnet", 0xf076},
    {"mail-forward", 0xf064},
    {"mail-reply", 0xf112},
    {"mail-reply-all", 0xf122},
    {"male", 0xf183},
    {"map", 0xf279},
    {"map-marker", 0xf041},
    {"map-o", 0xf278},
    {"map-pin", 0xf276},
    {"map-signs", 0xf277},
    {"mars", 0xf222},
    {"mars-double", 0xf227},
    {"mars-stroke", 0xf229},
    {"mars-stroke-h", 0xf22b},
    {"mars-stroke-v", 0xf22a},
    {"maxcdn", 0xf136},
    {"meanpath", 0xf20c},
    {"medium", 0xf23a},
    {"medkit", 0xf0fa},
    {"meetup", 0xf2e0},
    {"meh-o", 0xf11a},
    {"mercury", 0xf223},
    {"microchip", 0xf2db},
    {"microphone", 0xf130},
    {"microphone-slash", 0xf131},
    {"minus", 0xf068},
    {"minus-circle", 0xf056},
    {"minus-square", 0xf146},
    {"minus-square-o", 0xf147},
    {"mixcloud", 0xf289},
    {"mobile", 0xf10b},
    {"mobile-phone", 0xf10b},
    {"modx", 0xf285},
    {"money", 0xf0d6},
    {"moon-o", 0xf186},
    {"mortar-board", 0xf19d},
    {"motorcycle", 0xf21c},
    {"mouse-pointer", 0xf245},
    {"music", 0xf001},
    {"navicon", 0xf0c9},
    {"neuter", 0xf22c},
    {"newspaper-o", 0xf1ea},
    {"object-group", 0xf247},
    {"object-ungroup", 0xf248},
    {"odnoklassniki", 0xf263},
    {"odnoklassniki-square", 0xf264},
    {"opencart", 0xf23d},
    {"openid", 0xf19b},
    {"opera", 0xf26a},
    {"optin-monster", 0xf23c},
    {"outdent", 0xf03b},
    {"pagelines", 0xf18c},
    {"paint-brush", 0xf1fc},
    {"paper-plane", 0xf1d8},
    {"paper-plane-o", 0xf1d9},
    {"paperclip", 0xf0c6},
    {"paragraph", 0xf1dd},
    {"paste", 0xf0ea},
    {"pause", 0xf04c},
    {"pause-circle", 0xf28b},
    {"pause-circle-o", 0xf28c},
    {"paw", 0xf1b0},
    {"paypal", 0xf1ed},
    {"pencil", 0xf040},
    {"pencil-square", 0xf14b},
    {"pencil-square-o", 0xf044},
    {"percent", 0xf295},
    {"phone", 0xf095},
    {"phone-square", 0xf098},
    {"photo", 0xf03e},
    {"picture-o", 0xf03e},
    {"pie-chart", 0xf200},
    {"pied-piper", 0xf2ae},
    {"pied-piper-alt", 0xf1a8},
    {"pied-piper-pp", 0xf1a7},
    {"pinterest", 0xf0d2},
    {"pinterest-p", 0xf231},
    {"pinterest-square", 0xf0d3},
    {"plane", 0xf072},
    {"play", 0xf04b},
    {"play-circle", 0xf144},
    {"play-circle-o", 0xf01d},
    {"plug", 0xf1e6},
    {"plus", 0xf067},
    {"plus-circle", 0xf055},
    {"plus-square", 0xf0fe},
    {"plus-square-o", 0xf196},
    {"podcast", 0xf2ce},
    {"power-off", 0xf011},
    {"print", 0xf02f},
    {"product-hunt", 0xf288},
    {"puzzle-piece", 0xf12e},
    {"qq", 0xf1d6},
    {"qrcode", 0xf029},
    {"question", 0xf128},
    {"question-circle", 0xf059},
    {"question-circle-o", 0xf29c},
    {"quora", 0xf2c4},
    {"quote-left", 0xf10d},
    {"quote-right", 0xf10e},
    {"ra", 0xf1d0},
    {"random", 0xf074},
    {"ravelry", 0xf2d9},
    {"rebel", 0xf1d0},
    {"recycle", 0xf1b8},
    {"reddit", 0xf1a1},
    {"reddit-alien", 0xf281},
    {"reddit-square", 0xf1a2},
    {"refresh", 0xf021},
    {"registered", 0xf25d},
    {"remove", 0xf00d},
    {"renren", 0xf18b},
    {"reorder", 0xf0c9},
    {"repeat", 0xf01e},
    {"reply", 0xf112},
    {"reply-all", 0xf122},
    {"resistance", 0xf1d0},
    {"retweet", 0xf079},
    {"rmb", 0xf157},
    {"road", 0xf018},
    {"rocket", 0xf135},
    {"rotate-left", 0xf0e2},
    {"rotate-right", 0xf01e},
    {"rouble", 0xf158},
    {"rss", 0xf09e},
    {"rss-square", 0xf143},
    {"rub", 0xf158},
    {"ruble", 0xf158},
    {"rupee", 0xf156},
    {"s15", 0xf2cd},
    {"safari", 0xf267},
    {"save", 0xf0c7},
    {"scissors", 0xf0c4},
    {"scribd", 0xf28a},
    {"search", 0xf002},
    {"search-minus", 0xf010},
    {"search-plus", 0xf00e},
    {"sellsy", 0xf213},
    {"send", 0xf1d8},
    {"send-o", 0xf1d9},
    {"server", 0xf233},
    {"share", 0xf064},
    {"share-alt", 0xf1e0},
    {"share-alt-square", 0xf1e1},
    {"share-square", 0xf14d},
    {"share-square-o", 0xf045},
    {"shekel", 0xf20b},
    {"sheqel", 0xf20b},
    {"shield", 0xf132},
    {"ship", 0xf21a},
    {"shirtsinbulk", 0xf214},
    {"shopping-bag", 0xf290},
    {"shopping-basket", 0xf291},
    {"shopping-cart", 0xf07a},
    {"shower", 0xf2cc},
    {"sign-in", 0xf090},
    {"sign-language", 0xf2a7},
    {"sign-out", 0xf08b},
    {"signal", 0xf012},
    {"signing", 0xf2a7},
    {"simplybuilt", 0xf215},
    {"sitemap", 0xf0e8},
    {"skyatlas", 0xf216},
    {"skype", 0xf17e},
    {"slack", 0xf198},
    {"sliders", 0xf1de},
    {"slideshare", 0xf1e7},
    {"smile-o", 0xf118},
    {"snapchat", 0xf2ab},
    {"snapchat-ghost", 0xf2ac},
    {"snapchat-square", 0xf2ad},
    {"snowflake-o", 0xf2dc},
    {"soccer-ball-o", 0xf1e3},
    {"sort", 0xf0dc},
    {"sort-alpha-asc", 0xf15d},
    {"sort-alpha-desc", 0xf15e},
    {"sort-amount-asc", 0xf160},
    {"sort-amount-desc", 0xf161},
    {"sort-asc", 0xf0de},
    {"sort-desc", 0xf0dd},
    {"sort-down", 0xf0dd},
    {"sort-numeric-asc", 0xf162},
    {"sort-numeric-desc", 0xf163},
    {"sort-up", 0xf0de},
    {"soundcloud", 0xf1be},
    {"space-shuttle", 0xf197},
    {"spinner", 0xf110},
    {"spoon", 0xf1b1},
    {"spotify", 0xf1bc},
    {"square", 0xf0c8},
    {"square-o", 0xf096},
    {"stack-exchange", 0xf18d},
    {"stack-overflow", 0xf16c},
    {"star", 0xf005},
    {"star-half", 0xf089},
    {"star-half-empty", 0xf123},
    {"star-half-full", 0xf123},
    {"star-half-o", 0xf123},
    {"star-o", 0xf006},
    {"steam", 0xf1b6},
    {"steam-square", 0xf1b7},
    {"step-backward", 0xf048},
    {"step-forward", 0xf051},
    {"stethoscope", 0xf0f1},
    {"sticky-note", 0xf249},
    {"sticky-note-o", 0xf24a},
    {"stop", 0xf04d},
    {"stop-circle", 0xf28d},
    {"stop-circle-o", 0xf28e},
    {"street-view", 0xf21d},
    {"strikethrough", 0xf0cc},
    {"stumbleupon", 0xf1a4},
    {"stumbleupon-circle", 0xf1a3},
    {"subscript", 0xf12c},
    {"subway", 0xf239},
    {"suitcase", 0xf0f2},
    {"sun-o", 0xf185},
    {"superpowers", 0xf2dd},
    {"superscript", 0xf12b},
    {"support", 0xf1cd},
    {"table", 0xf0ce},
    {"tablet", 0xf10a},
    {"tachometer", 0xf0e4},
    {"tag", 0xf02b},
    {"tags", 0xf02c},
    {"tasks", 0xf0ae},
    {"taxi", 0xf1ba},
    {"telegram", 0xf2c6},
    {"television", 0xf26c},
    {"tencent-weibo", 0xf1d5},
    {"terminal", 0xf120},
    {"text-height", 0xf034},
    {"text-width", 0xf035},
    {"th", 0xf00a},
    {"th-large", 0xf009},
    {"th-list", 0xf00b},
    {"themeisle", 0xf2b2},
    {"thermometer", 0xf2c7},
    {"thermometer-0", 0xf2cb},
    {"thermometer-1", 0xf2ca},
    {"thermometer-2", 0xf2c9},
    {"thermometer-3", 0xf2c8},
    {"thermometer-4", 0xf2c7},
    {"thermometer-empty", 0xf2cb},
    {"thermometer-full", 0xf2c7},
    {"thermometer-half", 0xf2c9},
    {"thermometer-quarter", 0xf2ca},
    {"thermometer-three-quarters", 0xf2c8},
    {"thumb-tack", 0xf08d},
    {"thumbs-down", 0xf165},
    {"thumbs-o-down", 0xf088},
    {"thumbs-o-up", 0xf087},
    {"thumbs-up", 0xf164},
    {"ticket", 0xf145},
    {"times", 0xf00d},
    {"times-circle", 0xf057},
    {"times-circle-o", 0xf05c},
    {"times-rectangle", 0xf2d3},
    {"times-rectangle-o", 0xf2d4},
    {"tint", 0xf043},
    {"toggle-down", 0xf150},
    {"toggle-left", 0xf191},
    {"toggle-off", 0xf204},
    {"toggle-on", 0xf205},
    {"toggle-right", 0xf152},
    {"toggle-up", 0xf151},
    {"trademark", 0xf25c},
    {"train", 0xf238},
    {"transgender", 0xf224},
    {"transgender-alt", 0xf225},
    {"trash", 0xf1f8},
    {"trash-o", 0xf014},
    {"tree", 0xf1bb},
    {"trello", 0xf181},
    {"tripadvisor", 0xf262},
    {"trophy", 0xf091},
    {"truck", 0xf0d1},
    {"try", 0xf195},
    {"tty", 0xf1e4},
    {"tumblr", 0xf173},
    {"tumblr-square", 0xf174},
    {"turkish-lira", 0xf195},
    {"tv", 0xf26c},
    {"twitch", 0xf1e8},
    {"twitter", 0xf099},
    {"twitter-square", 0xf081},
    {"umbrella", 0xf0e9},
    {"underline", 0xf0cd},
    {"undo", 0xf0e2},
    {"universal-access", 0xf29a},
    {"university", 0xf19c},
    {"unlink", 0xf127},
    {"unlock", 0xf09c},
    {"unlock-alt", 0xf13e},
    {"unsorted", 0xf0dc},
    {"upload", 0xf093},
    {"usb", 0xf287},
    {"usd", 0xf155},
    {"user", 0xf007},
    {"user-circle", 0xf2bd},
    {"user-circle-o", 0xf2be},
    {"user-md", 0xf0f0},
    {"user-o", 0xf2c0},
    {"user-plus", 0xf234},
    {"user-secret", 0xf21b},
    {"user-times", 0xf235},
    {"users", 0xf0c0},
    {"vcard", 0xf2bb},
    {"vcard-o", 0xf2bc},
    {"venus", 0xf221},
    {"venus-double", 0xf226},
    {"venus-mars", 0xf228},
    {"viacoin", 0xf237},
    {"viadeo", 0xf2a9},
    {"viadeo-square", 0xf2aa},
    {"video-camera", 0xf03d},
    {"vimeo", 0xf27d},
    {"vimeo-square", 0xf194},
    {"vine", 0xf1ca},
    {"vk", 0xf189},
    {"volume-control-phone", 0xf2a0},
    {"volume-down", 0xf027},
    {"volume-off", 0xf026},
    {"volume-up", 0xf028},
    {"warning", 0xf071},
    {"wechat", 0xf1d7},
    {"weibo", 0xf18a},
    {"weixin", 0xf1d7},
    {"whatsapp", 0xf232},
    {"wheelchair", 0xf193},
    {"wheelchair-alt", 0xf29b},
    {"wifi", 0xf1eb},
    {"wikipedia-w", 0xf266},
    {"window-close", 0xf2d3},
    {"window-close-o", 0xf2d4},
    {"window-maximize", 0xf2d0},
    {"window-minimize", 0xf2d1},
    {"window-restore", 0xf2d2},
    {"windows", 0xf17a},
    {"won", 0xf159},
    {"wordpress", 0xf19a},
    {"wpbeginner", 0xf297},
    {"wpexplorer", 0xf2de},
    {"wpforms", 0xf298},
    {"wrench", 0xf0ad},
    {"xing", 0xf168},
    {"xing-square", 0xf169},
    {"y-combinator", 0xf23b},
    {"y-combinator-square", 0xf1d4},
    {"yahoo", 0xf19e},
    {"yc", 0xf23b},
    {"yc-square", 0xf1d4},
    {"yelp", 0xf1e9},
    {"yen", 0xf157},
    {"yoast", 0xf2b1},
    {"youtube", 0xf167},
    {"youtube-play", 0xf16a},
    {"youtube-square", 0xf166},
};

QString g_iconFamily;
QString g_monoFamily;
bool g_loaded = false;
bool g_loadOk = false;

QString stripPrefix(const QString &name)
{
    QString n = name.trimmed().toLower();
    if (n.startsWith(QLatin1String("fa-")))
        n = n.mid(3);
    return n;
}

bool paletteIsDark(const QPalette &palette)
{
    return palette.color(QPalette::Active, QPalette::Window).lightness() < 128;
}

// Draws one glyph at the size asked for. A glyph of the theme takes its colours from the
// application's palette when it is painted, so that it stays visible whatever theme was in use
// when it was made: the icon colour of a dark or a light palette (or its accent), the grey of
// disabled glyphs in disabled mode, the highlighted text colour in selected mode. A glyph of one
// fixed colour keeps it.
class GlyphEngine : public QIconEngine
{
public:
    // A glyph of one fixed colour.
    GlyphEngine(char32_t code, const QColor &color, const QColor &disabled)
        : m_code(code), m_color(color), m_disabled(disabled) {}
    // A glyph of the theme (accent: invalid for the text colour).
    GlyphEngine(char32_t code, const QColor &accent)
        : m_code(code), m_color(accent), m_themed(true) {}

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State) override
    {
        draw(painter, rect, colorFor(mode));
    }

    QColor colorFor(QIcon::Mode mode) const
    {
        if (!m_themed)
            return mode == QIcon::Disabled ? m_disabled : m_color;
        const QPalette palette = QGuiApplication::palette();
        const bool dark = paletteIsDark(palette);
        if (mode == QIcon::Disabled)
            return disabledColor(dark);
        if (m_color.isValid())
            return m_color;
        if (mode == QIcon::Selected)
            return palette.color(QPalette::Active, QPalette::HighlightedText);
        return textColor(dark);
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        QPixmap pm(size);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        paint(&p, QRect(QPoint(0, 0), size), mode, state);
        return pm;
    }

    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        QPixmap pm(size * scale);
        pm.setDevicePixelRatio(scale);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        paint(&p, QRect(QPoint(0, 0), size), mode, state);
        return pm;
    }

    QIconEngine *clone() const override
    {
        return m_themed ? new GlyphEngine(m_code, m_color) : new GlyphEngine(m_code, m_color, m_disabled);
    }
    QString key() const override { return QStringLiteral("MatchsmithGlyph"); }

    static void draw(QPainter *painter, const QRect &rect, const QColor &color, char32_t code)
    {
        const int side = std::min(rect.width(), rect.height());
        if (side <= 0 || code == 0)
            return;
        QFont f(g_iconFamily);
        f.setPixelSize(std::max(1, int(side * 0.875 + 0.5)));
        f.setStyleStrategy(QFont::PreferAntialias);
        painter->save();
        painter->setRenderHint(QPainter::TextAntialiasing);
        painter->setFont(f);
        painter->setPen(color);
        painter->drawText(rect, Qt::AlignCenter, QString::fromUcs4(&code, 1));
        painter->restore();
    }

private:
    void draw(QPainter *painter, const QRect &rect, const QColor &color) const
    {
        draw(painter, rect, color, m_code);
    }

    char32_t m_code;
    QColor m_color;    // fixed colour, or the accent of a themed glyph
    QColor m_disabled;
    bool m_themed = false;
};

} // namespace

bool load()
{
    if (g_loaded)
        return g_loadOk;
    if (!QCoreApplication::instance() || !qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return false;
    g_loaded = true;
    // The bundled copies only where the system lacks the family: parsing them costs the start
    // a few milliseconds, and the system's fonts are the same ones.
    initFontResource();
    const QStringList system = QFontDatabase::families();
    const auto addFont = [&system](const QString &family, std::initializer_list<const char *> files) {
        if (system.contains(family, Qt::CaseInsensitive))
            return family;
        QString added;
        for (const char *file : files) {
            const int id = QFontDatabase::addApplicationFont(QString::fromLatin1(file));
            const QStringList fams = id >= 0 ? QFontDatabase::applicationFontFamilies(id) : QStringList();
            if (added.isEmpty() && !fams.isEmpty())
                added = fams.first();
        }
        return added;
    };
    g_iconFamily = addFont(QStringLiteral("FontAwesome"), {":/fonts/fontawesome-webfont.ttf"});
    g_monoFamily = addFont(QStringLiteral("DejaVu Sans Mono"),
                           {":/fonts/DejaVuSansMono.ttf", ":/fonts/DejaVuSansMono-Bold.ttf"});
    if (g_monoFamily.isEmpty())
        g_monoFamily = QStringLiteral("DejaVu Sans Mono");
    g_loadOk = !g_iconFamily.isEmpty();
    if (g_iconFamily.isEmpty())
        g_iconFamily = QStringLiteral("FontAwesome");

    // The forms' font names, wherever a widget asks for them.
    for (const char *n : {"Consolas", "Courier New", "Lucida Console"})
        QFont::insertSubstitution(QString::fromLatin1(n), g_monoFamily);
    for (const char *n : {"Tahoma", "Segoe UI", "Verdana", "Arial", "MS Sans Serif", "Microsoft Sans Serif"})
        QFont::insertSubstitution(QString::fromLatin1(n), sansFamily());
    return g_loadOk;
}

QString iconFamily()
{
    load();
    return g_iconFamily.isEmpty() ? QStringLiteral("FontAwesome") : g_iconFamily;
}

QString monoFamily()
{
    load();
    return g_monoFamily.isEmpty() ? QStringLiteral("DejaVu Sans Mono") : g_monoFamily;
}

QString sansFamily()
{
    return QStringLiteral("DejaVu Sans");
}

QString mapFontName(const QString &name)
{
    load();
    const QString n = name.trimmed();
    const QString lower = n.toLower();
    static const char *const monoNames[] = {"consolas", "courier new", "courier", "lucida console", "fixedsys"};
    static const char *const sansNames[] = {"tahoma", "segoe ui", "verdana", "arial", "ms sans serif",
                                            "microsoft sans serif", "calibri"};
    for (const char *m : monoNames)
        if (lower == QLatin1String(m))
            return monoFamily();
    for (const char *s : sansNames)
        if (lower == QLatin1String(s))
            return sansFamily();
    if (n.isEmpty())
        return monoFamily();
    const QStringList families = QFontDatabase::families();
    for (const QString &f : families)
        if (f.compare(n, Qt::CaseInsensitive) == 0)
            return f;
    return monoFamily();
}

QFont font(const QString &name, int pointSize)
{
    QFont f(mapFontName(name));
    f.setPointSize(pointSize > 0 ? pointSize : 11);
    return f;
}

QFont monoFont(int pointSize)
{
    return font(monoFamily(), pointSize);
}

char32_t codePoint(const QString &name)
{
    const QByteArray key = stripPrefix(name).toLatin1();
    const auto *begin = std::begin(kGlyphs);
    const auto *end = std::end(kGlyphs);
    const auto *it = std::lower_bound(begin, end, key, [](const NamedGlyph &g, const QByteArray &k) {
        return qstrcmp(g.name, k.constData()) < 0;
    });
    if (it != end && key == it->name)
        return it->code;
    return 0;
}

QStringList names()
{
    QStringList out;
    out.reserve(int(std::size(kGlyphs)));
    for (const NamedGlyph &g : kGlyphs)
        out << QStringLiteral("fa-") + QLatin1String(g.name);
    return out;
}

QColor textColor(bool dark)
{
    return Themes::iconColor(dark);
}

QColor disabledColor(bool dark)
{
    return dark ? QColor(0x80, 0x80, 0x80) : QColor(0xA8, 0xA8, 0xA8);
}

QIcon icon(const QString &name, const QColor &color)
{
    load();
    const char32_t code = codePoint(name);
    if (code == 0)
        return QIcon();
    const bool darkish = color.lightness() > 128;
    return QIcon(new GlyphEngine(code, color, disabledColor(darkish)));
}

QIcon icon(const QString &name, bool dark, const QColor &accent)
{
    // The palette decides when the icon is painted (see GlyphEngine); dark tells only what the
    // caller's theme was.
    Q_UNUSED(dark);
    load();
    const char32_t code = codePoint(name);
    if (code == 0)
        return QIcon();
    return QIcon(new GlyphEngine(code, accent));
}

QIcon themedIcon(const QString &name, const QColor &accent)
{
    return icon(name, paletteIsDark(QGuiApplication::palette()), accent);
}

bool paletteDark()
{
    return paletteIsDark(QGuiApplication::palette());
}

QPixmap pixmap(const QString &name, int size, const QColor &color, qreal dpr)
{
    load();
    const char32_t code = codePoint(name);
    if (code == 0 || size <= 0)
        return QPixmap();
    QPixmap pm(QSize(size, size) * dpr);
    pm.setDevicePixelRatio(dpr);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    GlyphEngine::draw(&p, QRect(0, 0, size, size), color, code);
    return pm;
}

// --- image lists -----------------------------------------------------------

ImageList::ImageList(const QString &name, const QList<Entry> &entries, int height, QObject *parent)
    : QObject(parent), m_name(name), m_entries(entries), m_height(height > 0 ? height : 16)
{
    m_dark = Themes::currentIsDark();
}

Entry ImageList::entry(int index) const
{
    return isValidIndex(index) ? m_entries.at(index) : Entry{};
}

int ImageList::indexOf(const QString &glyph) const
{
    const QString key = stripPrefix(glyph);
    for (int i = 0; i < count(); ++i)
        if (stripPrefix(m_entries.at(i).glyph) == key)
            return i;
    return -1;
}

QColor ImageList::color(int index) const
{
    const Entry e = entry(index);
    return e.accent.isValid() ? e.accent : textColor(m_dark);
}

QIcon ImageList::icon(int index) const
{
    if (!isValidIndex(index))
        return QIcon();
    return Glyphs::icon(m_entries.at(index).glyph, m_dark, m_entries.at(index).accent);
}

QPixmap ImageList::pixmap(int index, int size, qreal dpr) const
{
    if (!isValidIndex(index))
        return QPixmap();
    return Glyphs::pixmap(m_entries.at(index).glyph, size > 0 ? size : m_height, color(index), dpr);
}

void ImageList::setHeight(int h)
{
    if (h <= 0 || h == m_height)
        return;
    m_height = h;
    emit changed();
}

void ImageList::setDark(bool dark)
{
    if (dark == m_dark)
        return;
    m_dark = dark;
    emit changed();
}

namespace {

const QColor kGreen(0x3C, 0xB3, 0x71);
const QColor kRed(0xE0, 0x4B, 0x3A);
const QColor kOrangeRed(0xFF, 0x45, 0x00);
const QColor kAmber(0xF0, 0xA8, 0x30);
const QColor kBlue(0x3A, 0x8E, 0xE6);

struct ListSlot
{
    QPointer<ImageList> list;
};

ImageList *makeList(ListSlot &slot, const char *name, int height, QList<Entry> (*entries)())
{
    if (!slot.list) {
        QObject *owner = QCoreApplication::instance();
        slot.list = new ImageList(QString::fromLatin1(name), entries(), height, owner);
    }
    return slot.list;
}

QList<Entry> extraEntries()
{
    return {
        {"fa-magic", {}, "match builder"},
        {"fa-list-ul", {}, "match-list dialogs"},
        {"fa-exclamation-triangle", kOrangeRed, "YAML error viewer"},
        {"fa-cog", {}, "settings dialog"},
        {"fa-info-circle", kBlue, "about box, file information"},
        {"fa-check-square-o", kGreen, "YAML check"},
        {"fa-sort-amount-asc", {}, "match key re-orderer"},
        {"fa-table", {}, "CSV export"},
        {"fa-clone", {}, "duplicate-trigger check"},
        {"fa-code", {}, "hex and Unicode escapes"},
        {"fa-bar-chart", {}, "statistics"},
        {"fa-cubes", {}, "uses"},
        {"fa-file-text-o", {}, "YML file row"},
        {"fa-times", {}, "close the error pane"},
        {"fa-calendar", {}, "date format builder"},
    };
}

QList<Entry> extraDashEntries()
{
    return {
        {"fa-info-circle", kBlue, "about box"},
        {"fa-file-text-o", {}, "file information"},
        {"fa-cubes", {}, "uses"},
        {"fa-bar-chart", {}, "statistics"},
        {"fa-list-ul", {}, "lists"},
        {"fa-sort-alpha-asc", {}, "sort"},
        {"fa-cog", {}, "settings dialog"},
        {"fa-exclamation-circle", kOrangeRed, "editor version check"},
        {"fa-lightbulb-o", kAmber, "start-up advice"},
        {"fa-question-circle", {}, "unsaved-changes options"},
        {"fa-exclamation-triangle", kOrangeRed, "YAML error viewer"},
        {"fa-wpforms", {}, "form editor"},
        {"fa-file-code-o", {}, "YML file from an external source"},
        {"fa-calendar", {}, "date format builder"},
        {"fa-table", {}, "CSV export"},
    };
}

QList<Entry> mainEntries()
{
    return {
        {"fa-file-text-o", {}, "find result row"},
        {"fa-bar-chart", {}, "statistics"},
        {"fa-file-o", {}, "new file"},
        {"fa-folder-open", kAmber, "open file"},
        {"fa-floppy-o", kBlue, "save"},
        {"fa-clipboard", {}, "copy"},
        {"fa-scissors", {}, "cut"},
        {"fa-undo", {}, "undo"},
        {"fa-repeat", {}, "redo"},
        {"fa-search", {}, "find"},
        {"fa-exchange", {}, "replace"},
        {"fa-print", {}, "print"},
        {"fa-times", {}, "close"},
        {"fa-cog", {}, "settings"},
        {"fa-info-circle", kBlue, "about"},
        {"fa-question-circle", {}, "help"},
        {"fa-cubes", {}, "uses"},
        {"fa-paint-brush", {}, "theme"},
        {"fa-search-plus", {}, "zoom"},
        {"fa-paragraph", {}, "word wrap"},
        {"fa-code", {}, "YAML tools"},
        {"fa-arrow-up", {}, "move lines up"},
        {"fa-arrow-down", {}, "move lines down"},
        {"fa-compress", {}, "toggle folding"},
        {"fa-list", {}, "browse matches"},
        {"fa-plus-square", kGreen, "insert new match"},
        {"fa-magic", {}, "match builder"},
        {"fa-terminal", {}, "Espanso log"},
        {"fa-folder", kAmber, "folders"},
        {"fa-star", kAmber, "favourites"},
        {"fa-cube", {}, "packages"},
        {"fa-link", {}, "imports"},
        {"fa-archive", {}, "backup"},
        {"fa-book", {}, "cookbook, documentation"},
        {"fa-calendar", {}, "date format"},
        {"fa-refresh", {}, "reload"},
        {"fa-power-off", kRed, "exit"},
        {"fa-check-square-o", kGreen, "YAML check"},
        {"fa-clone", {}, "duplicates"},
        {"fa-sort", {}, "sort"},
        {"fa-retweet", {}, "convert"},
        {"fa-files-o", {}, "save all"},
        {"fa-eye", {}, "preview"},
        {"fa-tags", {}, "triggers"},
    };
}

QList<Entry> syncEntries()
{
    return {
        {"fa-plus-square", kGreen, "create a sync-edit block"},
        {"fa-minus-square", kRed, "remove a sync-edit block"},
    };
}

QList<Entry> btnEntries()
{
    return {
        {"fa-paint-brush", {}, "theme"},
        {"fa-folder", kAmber, "folder"},
        {"fa-star", kAmber, "favourites"},
        {"fa-wrench", {}, "tools"},
        {"fa-sort", {}, "sort"},
        {"fa-retweet", {}, "convert"},
        {"fa-cog", {}, "settings"},
        {"fa-question-circle", {}, "help"},
        {"fa-info-circle", kBlue, "about"},
        {"fa-power-off", kRed, "exit"},
        {"fa-file-o", {}, "new"},
        {"fa-pencil", {}, "rename"},
        {"fa-trash-o", {}, "delete"},
        {"fa-floppy-o", kBlue, "save"},
        {"fa-plus", kGreen, "add"},
        {"fa-minus", kRed, "remove"},
        {"fa-search", {}, "search"},
        {"fa-share-square-o", {}, "hand over"},
    };
}

QList<Entry> smlEntries()
{
    return {
        {"fa-file-o", {}, "YML file not written by Matchdash"},
        {"fa-folder", kAmber, "folder"},
        {"fa-file-text-o", {}, "text file"},
        {"fa-file-text", kBlue, "YML file written by Matchdash"},
    };
}

ListSlot g_extra, g_extraDash, g_main, g_sync, g_btn, g_sml;

} // namespace

ImageList *ILExtra() { return makeList(g_extra, "ILExtra", 16, extraEntries); }
ImageList *ILExtraDash() { return makeList(g_extraDash, "ILExtraDash", 16, extraDashEntries); }
ImageList *ILMain() { return makeList(g_main, "ILMain", 24, mainEntries); }
ImageList *ILSync() { return makeList(g_sync, "ILSync", 14, syncEntries); }
ImageList *ILBtn() { return makeList(g_btn, "ILBtn", 24, btnEntries); }
ImageList *ILSml() { return makeList(g_sml, "ILSml", 16, smlEntries); }

void setDark(bool dark)
{
    for (ImageList *l : {ILExtra(), ILExtraDash(), ILMain(), ILSync(), ILBtn(), ILSml()})
        l->setDark(dark);
}

} // namespace Glyphs
