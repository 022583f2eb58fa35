// Usage: node lint.cjs MODULE_FOLDER WORKFLOW...
// Runs actionlint (the package's WebAssembly build, in MODULE_FOLDER) on each
// workflow file; prints each finding as FILE:LINE:COLUMN: MESSAGE [KIND] and
// exits with 1 when there is one.
"use strict";
const { readFileSync } = require("node:fs");
const { join } = require("node:path");

async function main([moduleFolder, ...workflows]) {
  const { createLinter } = require(join(moduleFolder, "actionlint"));
  const lint = await createLinter();
  let findings = 0;
  for (const workflow of workflows) {
    for (const f of lint(readFileSync(workflow, "utf8"), workflow)) {
      console.log(`${workflow}:${f.line}:${f.column}: ${f.message} [${f.kind}]`);
      findings++;
    }
  }
  return findings === 0 ? 0 : 1;
}

main(process.argv.slice(2)).then(
  (status) => process.exit(status),
  (error) => {
    console.log(`actionlint did not run: ${error.stack || error}`);
    process.exit(2);
  },
);
