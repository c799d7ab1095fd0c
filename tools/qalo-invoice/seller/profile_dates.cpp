/*
 * Applies the profile's date settings: the due time from payment_days, and the page's form of a
 * date, which falls back to the text as given when it cannot be converted.
 */
#include "qalo-invoice/seller/profile_dates.h"

#include "qalo-invoice/base/iso_date.h"
#include "qalo-invoice/cli/messages.h"

namespace qalo::invoice_tool {

std::optional<due_days> profile_due_days(const seller_profile& profile) {
  if (profile.payment_days.empty()) return std::nullopt;
  // payment_days must hold a number by now, as stoul() throws on text that starts with none.
  return due_days{static_cast<unsigned>(std::stoul(profile.payment_days)), "profile payment_days"};
}

std::string check_date_format(std::string_view value, std::string& normalised) {
  if (value != "iso" && value != "uk" && value != "long") {
    return quoted_value(value) + " is not one of iso, uk, long";
  }
  normalised = std::string(value);
  return "";
}

std::string shown_date(std::string_view format, std::string_view date) {
  // This comes first because the cuts below count on YYYY-MM-DD and the month index on 01 to 12;
  // "2026-02-30" goes back unchanged.
  if (!check_iso_date("", date).empty()) return std::string(date);
  const std::string year(date.substr(0, 4)), month(date.substr(5, 2)), day(date.substr(8, 2));
  if (format == "uk") return day + "/" + month + "/" + year;
  if (format == "long") {
    static const char* const months[] = {"January", "February", "March",     "April",   "May",      "June",
                                         "July",    "August",   "September", "October", "November", "December"};
    const std::string bare_day = day[0] == '0' ? day.substr(1) : day;
    return bare_day + " " + months[std::stoi(month) - 1] + " " + year;
  }
  return std::string(date);
}

}  // namespace qalo::invoice_tool
