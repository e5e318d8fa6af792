#pragma once
// Effect list text (UTF-8) for tests: the model file names of each used kind (muzzle flash,
// impact, trail, explosion), one record per name; the other kinds are empty.
#include <array>
#include <string>
#include <vector>

namespace effect_test {

inline std::string EffectList(const std::array<std::vector<std::string>, 4>& files) {
    static constexpr const char* kHeaders[] = {"武器発射", "着弾", "弾移動", "爆発", "煙", "ユニット移動", "その他"};
    std::string text = "エフェクトリスト\n";
    for (size_t s = 0; s < 7; ++s) {
        const std::vector<std::string> none;
        const std::vector<std::string>& names = s < files.size() ? files[s] : none;
        text += std::string("\n＜") + kHeaders[s] + "＞\n総数 : " + std::to_string(names.size()) + "\n";
        for (size_t i = 0; i < names.size(); ++i) {
            text += "\n(" + std::to_string(i + 1) + ")効果\nファイル名 : " + names[i] +
                    "\n複製 : 可\n当り判定種類 : 0\n効果音番号 : 0\nライトサイズ : 1.0\nライト色赤成分 : 1.0\n"
                    "ライト色緑成分 : 1.0\nライト色青成分 : 1.0\n説明 : なし\n";
        }
    }
    return text;
}

}  // namespace effect_test
