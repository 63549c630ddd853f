// Reads a VornData file the way a DuckDB user would: its CSV reader with nine typed columns (the
// stamp, four names and four values), then the minimum, maximum and mean of each value and the
// first and last time, four times in one process (the first query and the best warm one are
// printed on the error output). Run with node, NODE_PATH pointing at the folder setup_duckdb.sh filled.
//   node duckdb_load.mjs FILE
import { createRequire } from "node:module";
import path from "node:path";

const require = createRequire(path.resolve(process.env.VORN_DUCKDB_DIR || ".", "node_modules", "x.js"));
const { DuckDBInstance } = require("@duckdb/node-api");

const file = process.argv[2];
const instance = await DuckDBInstance.create(":memory:");
const db = await instance.connect();
const columns = "{'t': 'TIMESTAMP', 'n1': 'VARCHAR', 'v1': 'DOUBLE', 'n2': 'VARCHAR', 'v2': 'DOUBLE', " +
  "'n3': 'VARCHAR', 'v3': 'DOUBLE', 'n4': 'VARCHAR', 'v4': 'DOUBLE'}";
const sql = `SELECT count(*), min(t), max(t), min(v1), max(v1), avg(v1), min(v2), max(v2), avg(v2),
  min(v3), max(v3), avg(v3), min(v4), max(v4), avg(v4)
  FROM read_csv('${file.replace(/'/g, "''")}', delim=';', header=false, columns=${columns},
                timestampformat='%Y:%m:%d %H:%M:%S')`;
// The first query pays for starting the engine; the next ones are the warm figure.
const times = [];
let result;
for (let i = 0; i < 4; ++i) {
  const t0 = performance.now();
  result = await db.runAndReadAll(sql);
  times.push(performance.now() - t0);
}
console.log(JSON.stringify(result.getRows()[0], (k, v) => (typeof v === "bigint" ? v.toString() : v)));
const warm = Math.min(...times.slice(1));
console.error(`duckdb in process: first query ${(times[0] / 1000).toFixed(3)} s, warm query ${(warm / 1000).toFixed(3)} s`);
