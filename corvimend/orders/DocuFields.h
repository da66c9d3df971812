#pragma once

class TDM;

namespace corv::data {
class CachedList;
}

/** Declares the fields of the repair order list: labels, widths, lookups into `dm`, texts. */
void DeclareDocuFields(corv::data::CachedList &docu, TDM &dm);
