#include "channel_values.h"

#include <charconv>
#include <cmath>

namespace vorn::boardsim {

namespace {

long fullScale(Model model) {
  switch (model) {
    case Model::E: case Model::Two: return 1024;
    case Model::F: return 65536;
    case Model::S: break;
  }
  return 7864320;
}

std::string fixed(double v, int decimals) {
  char buf[64];
  auto [p, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
  return ec == std::errc() ? std::string(buf, p) : std::string("0");
}

// Reads "*multiplier[+-offset],decimals" after the mode code; absent parts leave the defaults.
void readOperation(std::string_view def, double& multiplier, double& offset, int& decimals) {
  std::size_t star = def.find('*');
  if (star == std::string_view::npos) return;
  const char* p = def.data() + star + 1;
  const char* end = def.data() + def.size();
  auto r = std::from_chars(p, end, multiplier);
  if (r.ec != std::errc()) return;
  p = r.ptr;
  if (p < end && (*p == '+' || *p == '-')) {
    bool negative = *p == '-';
    r = std::from_chars(p + 1, end, offset);
    if (r.ec != std::errc()) return;
    if (negative) offset = -offset;
    p = r.ptr;
  }
  if (p < end && (*p == ',' || *p == '.')) std::from_chars(p + 1, end, decimals);
}

}  // namespace

double millivoltsOf(Model model, long raw) {
  const double r = static_cast<double>(raw);
  switch (model) {
    case Model::E: case Model::Two: return r * 2.5;
    case Model::F: return r * 2500.0 / 65536.0;
    case Model::S: break;
  }
  return r * 1225.0 / 7864320.0;
}

std::string channelValue(const ParamSet& set, Model model, int channel, const std::map<int, long>* pinned) {
  const BoardParam* p = findParam(set, "a" + std::to_string(channel));
  if (!p || p->value.empty() || p->value[0] == '-') return {};
  long scale = fullScale(model);
  long raw = (scale / 3 + channel * (scale / 37)) % scale;
  if (pinned)
    if (auto it = pinned->find(channel); it != pinned->end()) raw = it->second;
  double millivolts = millivoltsOf(model, raw);
  double multiplier = 1, offset = 0;
  int decimals = 0;
  readOperation(p->value, multiplier, offset, decimals);
  double real = (static_cast<double>(raw) * multiplier + offset) / std::pow(10.0, decimals);
  std::string text = p->id + ": " + std::to_string(raw) + " " + fixed(millivolts, 2) + " =" +
                     fixed(real, decimals > 0 ? decimals : 2);
  return text;
}

std::string channelValueLine(const ParamSet& set, Model model, int channel, const std::map<int, long>* pinned) {
  std::string v = channelValue(set, model, channel, pinned);
  return v.empty() ? v : " " + v;
}

std::string allChannelValues(const ParamSet& set, Model model, const std::map<int, long>* pinned) {
  std::string line;
  for (const BoardParam& p : set.params) {
    if (!p.channel) continue;
    std::string v = channelValue(set, model, std::stoi(p.id.substr(1)), pinned);
    if (!v.empty()) line += " " + v;
  }
  return line;
}

}  // namespace vorn::boardsim
