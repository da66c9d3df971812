#pragma once

class TDM;

namespace corv::data {
class CachedList;
}

/** Declares the fields of the stock document list: labels, widths, lookups into `dm`. */
void DeclareDocsFields(corv::data::CachedList &docs, TDM &dm);
