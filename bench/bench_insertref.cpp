// The import's reference: the same 100 000 customers as bench_import imports, inserted by the
// client library alone through one prepared INSERT executed once per row in one transaction,
// the fastest way a client can store them. Prints `insert-ref-ms A maxrss-kb B`.
//   bench_insertref DB [ROWS]
// DB is emptied of customers first (the import's database after its run).
#include "platform/Process.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ibase.h>
#include <iconv.h>
#include <string>

namespace {

ISC_STATUS_ARRAY status;

void check(const char *what)
{
    if (status[0] == 1 && status[1] != 0) {
        std::fprintf(stderr, "bench_insertref: %s failed\n", what);
        isc_print_status(status);
        std::exit(1);
    }
}

/** The text in Windows-1251, the database's character set. */
std::string cp1251(const std::string &utf8)
{
    iconv_t cd = iconv_open("CP1251", "UTF-8");
    std::string in = utf8, out(utf8.size(), '\0');
    char *src = in.data(), *dst = out.data();
    size_t inLeft = in.size(), outLeft = out.size();
    iconv(cd, &src, &inLeft, &dst, &outLeft);
    iconv_close(cd);
    out.resize(out.size() - outLeft);
    return out;
}

void exec(isc_db_handle *db, isc_tr_handle *tr, const char *sql)
{
    isc_dsql_execute_immediate(status, db, tr, 0, sql, 3, nullptr);
    check(sql);
}

struct VarChar
{
    short length;
    char text[200];
};

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_insertref DB [ROWS]\n");
        return 2;
    }
    const int rows = argc > 2 ? std::atoi(argv[2]) : 100000;
    const std::string path = argv[1];

    // Attach as SYSDBA in WIN1251 through the embedded engine, as the program does.
    std::string dpb;
    dpb += char(isc_dpb_version1);
    const auto add = [&dpb](char tag, const std::string &value) {
        dpb += tag;
        dpb += char(value.size());
        dpb += value;
    };
    add(isc_dpb_user_name, "SYSDBA");
    add(isc_dpb_lc_ctype, "WIN1251");
    isc_db_handle db = 0;
    isc_attach_database(status, 0, path.c_str(), &db, short(dpb.size()), dpb.data());
    check("attach");

    isc_tr_handle tr = 0;
    isc_start_transaction(status, &tr, 1, &db, 0, nullptr);
    check("start");
    exec(&db, &tr, "DELETE FROM ZAKAZCH");
    isc_commit_transaction(status, &tr);
    check("commit");

    const std::string name = cp1251("Заказчик номер ");
    const std::string address = cp1251("г. Город, ул. Улица; дом ");
    const auto t0 = std::chrono::steady_clock::now();
    isc_start_transaction(status, &tr, 1, &db, 0, nullptr);
    check("start");
    isc_stmt_handle stmt = 0;
    isc_dsql_allocate_statement(status, &db, &stmt);
    check("allocate");
    auto *in = static_cast<XSQLDA *>(std::calloc(1, XSQLDA_LENGTH(5)));
    in->version = SQLDA_VERSION1;
    in->sqln = 5;
    isc_dsql_prepare(status, &tr, &stmt, 0,
                     "INSERT INTO ZAKAZCH (ID, NAME, ADRES, PHONE, DTR) VALUES (?, ?, ?, ?, ?)", 3,
                     nullptr);
    check("prepare");
    isc_dsql_describe_bind(status, &stmt, 1, in);
    check("describe");
    ISC_LONG id = 0;
    VarChar texts[3];
    ISC_DATE date = 0;
    short nulls[5] = {0, 0, 0, 0, 0};
    void *data[5] = {&id, &texts[0], &texts[1], &texts[2], &date};
    const short types[5] = {SQL_LONG, SQL_VARYING, SQL_VARYING, SQL_VARYING, SQL_TYPE_DATE};
    for (int i = 0; i < 5; ++i) {
        XSQLVAR &v = in->sqlvar[i];
        v.sqltype = short(types[i] | 1);
        v.sqlscale = 0;
        v.sqldata = static_cast<char *>(data[i]);
        v.sqlind = &nulls[i];
        if (types[i] == SQL_VARYING)
            v.sqllen = short(sizeof texts[0].text);
    }
    // 1950-01-01 as the engine counts days (from 17 November 1858).
    const ISC_DATE base = 33282;
    for (int i = 1; i <= rows; ++i) {
        const std::string n = std::to_string(i);
        const std::string values[3] = {name + n, address + n, "+7 900 " + n};
        for (int k = 0; k < 3; ++k) {
            texts[k].length = short(values[k].size());
            std::memcpy(texts[k].text, values[k].data(), values[k].size());
        }
        id = i;
        date = base + i;
        isc_dsql_execute(status, &tr, &stmt, 3, in);
        check("insert");
    }
    isc_dsql_free_statement(status, &stmt, DSQL_drop);
    isc_commit_transaction(status, &tr);
    check("commit");
    const auto ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    isc_detach_database(status, &db);
    std::free(in);
    std::printf("insert-ref-ms %.1f maxrss-kb %lld\n", ms, corv::platform::peakMemoryKilobytes());
    return 0;
}
