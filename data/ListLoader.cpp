// SPDX-FileCopyrightText: 2026-2027 The Quorvel authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "ListLoader.h"

#include <cstring>

#include "ListStore.h"

namespace quorvel {

void ListLoader::BeginAppend(size_t expectedBytes) {
    list_.pending_.clear();
    if (expectedBytes > 0) {
        // Address lines are rarely shorter than 16 bytes; the reserve stays
        // untouched address space where it is too large.
        list_.pending_.reserve(expectedBytes / 16 + 16);
    }
}

void ListLoader::AppendFields(const std::string_view (&fields)[FieldCount]) {
    list_.pending_.push_back(list_.MakeRow(fields));
}

char* ListLoader::Buffer(size_t n, size_t& size) { return list_.store_->Buffer(n, size); }

void ListLoader::ReleaseBufferAfter(const char* buffer, const char* used) {
    list_.store_->ReleaseBufferAfter(buffer, used);
}

ListLoader::Row ListLoader::InPlaceRow(const char* data, const uint32_t (&ends)[FieldCount]) {
    Row row;
    row.data = data;
    if (ends[FieldCount - 1] < kLongRow) {
        for (int i = 0; i < FieldCount; ++i) row.end[i] = static_cast<uint8_t>(ends[i]);
    } else {
        row.end[FieldCount - 1] = kLongRow;  // the LongRow is still to be made
    }
    return row;
}

void ListLoader::AppendInPlace(const char* data, const uint32_t (&ends)[FieldCount]) {
    if (ends[FieldCount - 1] < kLongRow) {
        list_.pending_.push_back(InPlaceRow(data, ends));
        return;
    }
    auto* l = reinterpret_cast<LongRow*>(list_.store_->Allocate(sizeof(LongRow), alignof(LongRow)));
    l->bytes = data;
    for (int i = 0; i < FieldCount; ++i) {
        l->start[i] = i == 0 ? 0 : ends[i - 1] + 1;
        l->end[i] = ends[i];
    }
    Row row;
    row.data = reinterpret_cast<const char*>(l);
    row.end[FieldCount - 1] = kLongRow;
    list_.pending_.push_back(row);
}

ListLoader::LaterRows::LaterRows(size_t expectedBytes) {
    if (expectedBytes > 0) rows.reserve(expectedBytes / 16 + 16);  // as BeginAppend
}

void ListLoader::AppendInPlace(LaterRows& later, const char* data, const uint32_t (&ends)[FieldCount]) {
    if (ends[FieldCount - 1] >= kLongRow) {
        // made a long row when the later rows are appended: the store is this thread's
        later.longEnds.emplace_back();
        std::memcpy(later.longEnds.back().ends, ends, sizeof ends);
    }
    later.rows.push_back(InPlaceRow(data, ends));
}

void ListLoader::AppendLaterRows(LaterRows& later) {
    AddressList::Rows& pending = list_.pending_;
    pending.reserve(pending.size() + later.rows.size());
    size_t longs = 0;
    for (const Row& row : later.rows) {
        if (row.end[FieldCount - 1] == kLongRow) {
            AppendInPlace(row.data, later.longEnds[longs++].ends);
        } else {
            pending.push_back(row);
        }
    }
    AddressList::Rows().swap(later.rows);
    std::vector<LaterRows::LongEnds>().swap(later.longEnds);
}

void ListLoader::EndAppend(SortState sort) {
    AddressList::Rows& pending = list_.pending_;
    AddressList::Rows& rows = list_.rows_;
    ListObserver* const observer = list_.observer_;
    if (pending.empty()) return;
    size_t named = 0;  // rows up to and including the last one with a name
    for (size_t i = pending.size(); i > 0; --i) {
        if (!AddressList::FieldOf(pending[i - 1], FieldName).empty()) {
            named = i;
            break;
        }
    }
    const size_t first = rows.size();
    if (first == 0) {
        // Place the rows before the views see them: one insertion, no reorder.
        // Rows after the last named one keep their places at the end.
        list_.SortPrefix(pending, named, sort);
        if (observer) observer->RowsAboutToBeAppended(0, pending.size());
        rows.swap(pending);
        pending.clear();
        pending.shrink_to_fit();
        if (observer) observer->RowsAppended();
        return;
    }
    if (observer) observer->RowsAboutToBeAppended(first, pending.size());
    rows.insert(rows.end(), pending.begin(), pending.end());
    pending.clear();
    pending.shrink_to_fit();
    if (observer) observer->RowsAppended();
    if (named > 0) list_.SortPrefix(rows, first + named, sort);
}

}  // namespace quorvel
